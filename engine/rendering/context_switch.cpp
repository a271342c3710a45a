#include "engine/rendering/context_switch.h"

namespace Vudad::PRendering {

namespace {

uint32_t g_totalKeyWords = 0;

} // namespace

PContextSwitch::~PContextSwitch()
{
    removeFromList(this);
    g_totalKeyWords -= m_keyWords;
}

uint32_t PContextSwitch::getTotalKeyWords()
{
    return g_totalKeyWords;
}

bool PContextSwitch::enterList(uint32_t keyWords)
{
    if (add(this) != Result::Ok)
        return false;
    g_totalKeyWords += keyWords;
    m_keyWords = keyWords;
    return true;
}

} // namespace Vudad::PRendering

VUDAD_DEFINE_NAMED_SEMANTIC_TYPE(Vudad::PRendering::PContextSwitch, PNamedSemanticDescriptorForDynamicType,
                                 "PContextSwitch")
