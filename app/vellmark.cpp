// The program's entry. For now it only starts and stops the engine foundation.
#include "engine/core/log.h"

int main(int argc, char** argv)
{
    Vudad::printMessage(Vudad::MessageInfo, "Vellmark starting\n");
    Vudad::printMessage(Vudad::MessageInfo, "Vellmark stopped\n");
    return 0;
}
