/*
 * Answers the application's input queries by forwarding each one, arguments unchanged, to the
 * input mapper, which must exist before the first query as the pointer is not tested.
 */
#include "engine/framework/application.h"

namespace Vudad::PFramework {

bool PApplication::isKeyDown(uint32_t keyValue, uint32_t keyboardSlot) const
{
    return m_inputMapper->isKeyDown(keyValue, keyboardSlot);
}

bool PApplication::isPadButtonDown(uint32_t buttonValue, uint32_t padSlot) const
{
    return m_inputMapper->isPadButtonDown(buttonValue, padSlot);
}

float PApplication::getInput(const char* actionName) const
{
    return m_inputMapper->getActionValue(actionName);
}

} // namespace Vudad::PFramework
