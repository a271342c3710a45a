// vudad-effect: compiles an effect description and its GLSL source into an effect cluster.
//   vudad-effect DESCRIPTION OUTPUT
// The source file the description names is read beside the description; OUTPUT's folders are
// made when missing.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/framework/engine.h"
#include "engine/framework/static_engine_objects.h"
#include "tools/effect_compiler/effect_compiler.h"

namespace {

bool readText(const std::filesystem::path& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Each step stops at the first failure with a message and status 1. The output is not touched
// until the effect has compiled.
int compile(const std::filesystem::path& descriptionPath, const std::filesystem::path& output)
{
    std::string text;
    if (!readText(descriptionPath, text)) {
        std::fprintf(stderr, "Cannot read %s\n", descriptionPath.c_str());
        return 1;
    }
    Vudad::Tools::PEffectDescription description;
    std::string error;
    if (!Vudad::Tools::parseEffectDescription(text, description, error)) {
        std::fprintf(stderr, "%s: %s\n", descriptionPath.c_str(), error.c_str());
        return 1;
    }
    // A description at fx/a.txt naming a.glsl reads fx/a.glsl. An absolute source path replaces
    // the folder altogether.
    const std::filesystem::path source = descriptionPath.parent_path() / description.m_sourceFile;
    // Parsing fills in the file name only; the source text has to be added here, before
    // compileEffect() gets the description.
    if (!readText(source, description.m_source)) {
        std::fprintf(stderr, "Cannot read %s\n", source.c_str());
        return 1;
    }
    std::vector<unsigned char> file;
    if (Vudad::PResult result = Vudad::Tools::compileEffect(description, file, error)) {
        std::fprintf(stderr, "%s: %s (%s)\n", descriptionPath.c_str(), error.c_str(), Vudad::describeResult(result));
        return 1;
    }
    // The error is dropped because a bare file name has an empty parent path. A folder that really
    // could not be made shows up when the file is written.
    std::error_code ignored;
    std::filesystem::create_directories(output.parent_path(), ignored);
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    // Flushing before the test pushes buffered bytes out, so a late write error is noticed; a
    // failed open is caught here as well.
    if (!out.flush()) {
        std::fprintf(stderr, "Cannot write %s\n", output.c_str());
        return 1;
    }
    // An effect that lists no variants is counted as having one.
    std::printf("effect %s: %zu variants, %zu passes, %zu bytes\n", description.m_name.c_str(),
                description.m_variants.empty() ? size_t(1) : description.m_variants.size(),
                description.m_passes.size(), file.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vudad-effect DESCRIPTION OUTPUT\n");
        return 2;
    }
    // The static objects have to exist before the engine starts, and the engine must be running
    // before compile() is called.
    Vudad::constructStaticEngineObjects();
    if (Vudad::PResult result = Vudad::initializeEngine()) {
        std::fprintf(stderr, "The engine did not start: %s\n", Vudad::describeResult(result));
        return 1;
    }
    // The status is kept so that the engine is shut down after success and failure alike, once
    // compile() has released its locals.
    const int status = compile(argv[1], argv[2]);
    Vudad::terminateEngine();
    return status;
}
