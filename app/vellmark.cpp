// The program's entry: the framework runs the one application object.
#include "engine/framework/application.h"
#include "engine/framework/framework_main.h"

namespace {

// Until the game arrives, every frame is an empty scene in the device's clear colour.
class VellmarkApplication : public Vudad::PFramework::PApplication
{
public:
    Vudad::PResult render() override
    {
        Vudad::PRendering::PRenderer& renderer = getRenderer();
        if (Vudad::PResult result = renderer.beginScene(Vudad::PRendering::ClearColor | Vudad::PRendering::ClearDepth))
            return result;
        return renderer.endScene();
    }
};

VellmarkApplication g_application;

} // namespace

// SDL and Mesa keep allocations until exit that are not ours to free: a sanitizer build
// reports real faults, not those. Without the sanitizer nothing reads this.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    return Vudad::PFramework::frameworkMain(argc, argv);
}
