// libFuzzer over what the Workshop service takes from outside: the Steam stand-in's store (item
// records, item files, the subscriptions list), whose answers are the service's item lists,
// details and downloads. An input is up to four parts split at lines "%%": item 5's record, its
// file, the subscriptions, item 6's record. Each input runs in a fresh folder: the service is made,
// answered for some frames and asked about every item; it must write nothing outside the store
// and the user's two Workshop folders, and there only "<id>.lvl" files. The corpus lives in
// tests/fuzz/workshop_store.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/steam/steam_workshop.h"
#include "engine/core/log.h"
#include "engine/platform/steam/steam_api.h"

namespace {

namespace fs = std::filesystem;

struct QuietLog : Vudad::PTTYCallback
{
    void print(int, const char*) override {}
};

constexpr int kFrames = 6;
constexpr std::string_view kSeparator = "\n%%\n";

void require(bool holds)
{
    if (!holds)
        std::abort();
}

std::vector<std::string> parts(std::string_view input)
{
    std::vector<std::string> found;
    for (size_t at = 0;;) {
        const size_t end = input.find(kSeparator, at);
        found.emplace_back(input.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos)
            return found;
        at = end + kSeparator.size();
    }
}

void write(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

bool isCopyName(const std::string& name)
{
    if (!name.ends_with(".lvl") || name.size() <= 4)
        return false;
    for (size_t at = 0; at + 4 < name.size(); ++at)
        if (name[at] < '0' || name[at] > '9')
            return false;
    return true;
}

// Everything under the folder lies in the store, or is a level folder the service makes or an
// item's copy in one of the user's two folders.
void checkWritten(const fs::path& folder)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string path = fs::relative(entry.path(), folder).generic_string();
        if (path == "Steam" || path.starts_with("Steam/") || path == "Levels" || path == "Levels/Workshop" ||
            path == "Levels/Workshop/1" || path == "Levels/Workshop/1/My" || path == "Levels/Workshop/1/Subscriptions")
            continue;
        const std::string name = entry.path().filename().string();
        require((path.starts_with("Levels/Workshop/1/My/") || path.starts_with("Levels/Workshop/1/Subscriptions/")) &&
                isCopyName(name) && entry.is_regular_file());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietLog quiet;
    Vudad::PTTYCallback::setCurrent(&quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path previous = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "workshop_store_XXXXXX").string();
    require(::mkdtemp(pattern.data()) != nullptr);
    const fs::path folder = pattern;
    fs::current_path(folder);
    const std::vector<std::string> input = parts(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto part = [&](size_t index) { return index < input.size() ? input[index] : std::string(); };
    write("Steam/workshop/5/item.txt", part(0));
    write("Steam/workshop/5/5.lvl", part(1));
    write("Steam/workshop/subscriptions.txt", part(2));
    write("Steam/workshop/6/item.txt", part(3));
    require(SteamAPI_Init());
    {
        shell::SteamWorkshop workshop;
        for (int frame = 0; frame < kFrames; ++frame) {
            SteamAPI_RunCallbacks();
            workshop.ReleaseFinishedCalls();
        }
        for (uint64_t item : {5ull, 6ull, 0ull, 18446744073709551615ull}) {
            const char* title = workshop.GetItemTitle(item);
            require(!title || std::string_view(title).size() < 129);
            workshop.GetItemAuthorName(item);
            const std::string path = workshop.GetLocalItemPath(item);
            require(path.empty() == (title == nullptr));
            workshop.HasLocalFile(item);
            workshop.IsLocalFileCurrent(item);
        }
        workshop.RequestItemDetails(5);
    }
    SteamAPI_RunCallbacks();
    SteamAPI_Shutdown();
    checkWritten(folder);
    fs::current_path(previous);
    fs::remove_all(folder);
    return 0;
}
