// The player's files: every writer goes through the checked replace step, so a full disk (the
// file size limit) keeps the old file whole, leaves no temporary and says so in one line, and
// nothing at its temporary's name (a link, another game's writer) is written into;
// every record reader refuses a file larger than its format before reading it.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/frontend/frontend.h"
#include "game/frontend/music.h"
#include "game/story/conversation.h"
#include "game/story/story.h"
#include "gml/file_builtins.h"
#include "gml/globals.h"
#include "tests/game/story/files/files_world.h"
#include "tests/support/file_contents.h"
#include "tests/support/full_disk.h"
#include "tests/support/without_permission_override.h"

namespace {

using vtest::FilesWorld;
namespace fs = std::filesystem;

using RecordFiles = FilesWorld;

// The name with its last component in capitals: a player's file the game's exact names never match.
std::string upperCase(const fs::path& name)
{
    std::string leaf = name.filename().string();
    for (char& c : leaf)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return (name.parent_path() / leaf).string();
}

TEST_F(RecordFiles, AFullDiskKeepsEveryWritersOldFile)
{
    struct Writer
    {
        const char* file;
        void (*write)(game::Self);
        const char* line; // the failure's line
    };
    const Writer writers[] = {
        {"Savegames/Settings.vmk", story::settings_save,
         "settings_save: .\\Savegames\\Settings.vmk cannot be written: the disk may be full; the old file is kept\n"},
        {"Savegames/Progress.vmk", story::progress_save,
         "progress_save: .\\Savegames\\Progress.vmk cannot be written: the disk may be full; the old file is kept\n"},
        {"StatLog.vml", story::SaveStatLog, "SaveStatLog: .\\StatLog.vml cannot be written: the disk may be full; the old file is kept\n"},
        {"Settings/Resolution.txt", frontend::display_settings_save,
         "display_settings_save: .\\Settings\\Resolution.txt cannot be written: the disk may be full; the old file is kept\n"},
        {"Settings/Music.txt", frontend::music_state_file_write,
         "music_state_file_write: .\\Settings\\Music.txt cannot be written: the disk may be full; the old file is kept\n"},
        {"Savegames/Snapshot.vmk",
         [](game::Self) { gml::replaceWholeFile(u".\\Savegames\\Snapshot.vmk", "a snapshot's bytes"); }, nullptr},
    };
    newGame();
    global(glb::music_state_file_path) = u".\\Settings\\Music.txt";
    size_t notices = 0;
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.file);
        make(writer.file, "the old file\r\n");
        const fs::path temporary = std::string(writer.file) + ".tmp";
        {
            const vtest::FullDisk full;
            writer.write(caller);
        }
        EXPECT_EQ(contents(writer.file), "the old file\r\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
        if (writer.line) {
            EXPECT_EQ(logged(writer.line), 1);
        }
        // The progress is the one the player must hear about: the next start would offer what
        // he has just finished again.
        notices += writer.write == story::progress_save ? 1 : 0;
        EXPECT_EQ(FilesWorld::notices().size(), notices);
        // With room on the disk the same writer replaces it.
        writer.write(caller);
        EXPECT_NE(contents(writer.file), "the old file\r\n");
        if (notices > 0) {
            EXPECT_EQ(FilesWorld::notices().front(), u"Your progress was not saved: the disk may be full.");
        }
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_EQ(FilesWorld::notices().size(), notices);

        // A link at the temporary's name is not followed into the file outside the game's folder
        // it leads to, and another game's writer, still writing its temporary of the same file,
        // never lands its late bytes inside the file this one finished.
        make("outside.txt", "the player's own file\r\n");
        fs::create_symlink(fs::absolute("outside.txt"), temporary);
        make(writer.file, "the old file\r\n");
        writer.write(caller);
        EXPECT_EQ(contents("outside.txt"), "the player's own file\r\n");
        EXPECT_FALSE(fs::is_symlink(writer.file));
        EXPECT_NE(contents(writer.file), "the old file\r\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
        {
            std::ofstream other(temporary, std::ios::binary);
            other << "the other game's first bytes" << std::flush;
            writer.write(caller);
            other << " and its last" << std::flush;
        }
        EXPECT_EQ(contents(writer.file).find("and its last"), std::string::npos);
        EXPECT_EQ(FilesWorld::notices().size(), notices);
    }
}

// What a player may leave at a writer's temporary, or around it, never costs him a file nor a save:
// his file whose name differs from the temporary's only in case stays his (the start's clean-up
// and the writers match the game's names exactly alike), his folder at the temporary's name is
// moved aside with a line (it refused that file's every write, told as a full disk), and so is his
// folder at the file's own name (every write failed there, Latest.vmk's as a full disk), a pipe there
// is taken away without waiting, and a folder he may write but not list is written as any other.
TEST_F(RecordFiles, WhatStandsAtAWritersTemporaryNeitherStopsItNorIsLost)
{
    struct Writer
    {
        const char* file;
        void (*write)(game::Self);
    };
    const Writer writers[] = {
        {"Savegames/Settings.vmk", story::settings_save},
        {"Savegames/Progress.vmk", story::progress_save},
        {"StatLog.vml", story::SaveStatLog},
        {"Settings/Resolution.txt", frontend::display_settings_save},
        {"Settings/Music.txt", frontend::music_state_file_write},
        {"Savegames/Latest.vmk",
         [](game::Self) { gml::replaceWholeFile(u".\\Savegames\\Latest.vmk", "an autosave's bytes"); }},
    };
    struct InTheWay
    {
        const char* what;
        void (*place)(const fs::path& temporary);
        void (*check)(const fs::path& temporary, const vtest::LogCapture& log);
        bool unlistable; // the writer's folder may be written but not listed
    };
    const InTheWay cases[] = {
        {"the player's file at the temporary's name in capitals",
         [](const fs::path& temporary) { make(upperCase(temporary), "the player's own file\r\n"); },
         [](const fs::path& temporary, const vtest::LogCapture&) {
             EXPECT_EQ(contents(upperCase(temporary)), "the player's own file\r\n");
         },
         false},
        {"the player's folder at the temporary's name",
         [](const fs::path& temporary) {
             fs::create_directory(temporary);
             make((temporary / "inside.txt").string(), "kept\r\n");
         },
         [](const fs::path& temporary, const vtest::LogCapture& log) {
             const std::string aside = temporary.string() + ".aside";
             EXPECT_EQ(contents(aside + "/inside.txt"), "kept\r\n");
             EXPECT_EQ(
                 log.countContaining("a folder stood at the name of one of the game's files; moved aside to"),
                 1u);
         },
         false},
        {"the player's folder at the file's own name",
         [](const fs::path& temporary) {
             const fs::path file = fs::path(temporary).replace_extension();
             fs::remove(file);
             fs::create_directory(file);
             make((file / "inside.txt").string(), "kept\r\n");
         },
         [](const fs::path& temporary, const vtest::LogCapture& log) {
             const std::string aside = fs::path(temporary).replace_extension().string() + ".aside";
             EXPECT_EQ(contents(aside + "/inside.txt"), "kept\r\n");
             EXPECT_EQ(
                 log.countContaining("a folder stood at the name of one of the game's files; moved aside to"),
                 1u);
             fs::remove_all(aside);
         },
         false},
        {"a pipe at the temporary's name",
         [](const fs::path& temporary) { ASSERT_EQ(mkfifo(temporary.c_str(), 0600), 0); },
         [](const fs::path&, const vtest::LogCapture&) {}, false},
        {"a folder the player may write but not list", [](const fs::path&) {},
         [](const fs::path&, const vtest::LogCapture&) {}, true},
    };
    newGame();
    global(glb::music_state_file_path) = u".\\Settings\\Music.txt";
    for (const InTheWay& way : cases) {
        for (const Writer& writer : writers) {
            SCOPED_TRACE(std::string(way.what) + ", " + writer.file);
            log.lines.clear();
            make(writer.file, "the old file\r\n");
            const fs::path temporary = std::string(writer.file) + ".tmp";
            way.place(temporary);
            if (way.unlistable) {
                const fs::path folder = fs::absolute(writer.file).parent_path();
                fs::permissions(folder, fs::perms::owner_write | fs::perms::owner_exec);
                const int ran = vtest::runWithoutOverridingPermissions([&] {
                    // Not listable, for this writer as for the player.
                    if (DIR* listed = opendir(folder.c_str())) {
                        closedir(listed);
                        return 2;
                    }
                    writer.write(caller);
                    return 1;
                });
                fs::permissions(folder, fs::perms::owner_all);
                if (ran < 0 || ran == 2)
                    GTEST_SKIP() << "a folder that cannot be listed needs a process without root's permission "
                                    "override (capset refused here)";
                EXPECT_EQ(ran, 1);
            } else {
                writer.write(caller);
            }
            EXPECT_NE(contents(writer.file), "the old file\r\n");
            EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
            way.check(temporary, log);
            EXPECT_TRUE(FilesWorld::notices().empty());
            std::error_code error;
            fs::remove_all(upperCase(temporary), error);
            fs::remove_all(temporary.string() + ".aside", error);
        }
    }
}

// A real full disk: a small tmpfs over Savegames, filled, where the test runs as root. The
// progress and the settings keep their old files, no temporary stays, and the player is told
// that his progress was not saved.
TEST_F(RecordFiles, ASmallTmpfsThatFillsKeepsTheProgressAndTellsThePlayer)
{
    const std::string command = "mount -t tmpfs -o size=64k tmpfs Savegames 2>/dev/null";
    if (geteuid() != 0 || std::system(command.c_str()) != 0)
        GTEST_SKIP() << "a tmpfs can be mounted only by root; the full disk is checked through the file size limit";
    newGame();
    make("Savegames/Progress.vmk", "the old progress\r\n");
    make("Savegames/Settings.vmk", "the old settings\r\n");
    {
        std::ofstream filler("Savegames/filler", std::ios::binary);
        const std::string block(4096, 'f');
        for (int written = 0; written < 32 && filler.write(block.data(), block.size()).flush(); ++written) {
        }
    }
    story::progress_save(caller);
    story::settings_save(caller);
    const std::string progress = contents("Savegames/Progress.vmk");
    const std::string settings = contents("Savegames/Settings.vmk");
    const bool temporaries = fs::exists("Savegames/Progress.vmk.tmp") || fs::exists("Savegames/Settings.vmk.tmp");
    EXPECT_EQ(std::system("umount Savegames"), 0);
    EXPECT_EQ(progress, "the old progress\r\n");
    EXPECT_EQ(settings, "the old settings\r\n");
    EXPECT_FALSE(temporaries);
    EXPECT_EQ(FilesWorld::notices(), std::vector<std::u16string>{u"Your progress was not saved: the disk may be full."});
}

// The game's readers of the player's files, and the line each gives a file larger than its format.
struct Reader
{
    const char* file;
    void (*read)(game::Self);
    const char* hugeLine; // none for a reader without a record format
};
const Reader kReaders[] = {
    {"Savegames/Progress.vmk", story::progress_load,
     "progress_load: .\\Savegames\\Progress.vmk refused: the file is larger than 1048576 bytes\n"},
    {"Savegames/Settings.vmk", story::settings_load,
     "settings_load: .\\Savegames\\Settings.vmk refused: the file is larger than 16384 bytes\n"},
    {"StatLog.vml", story::LoadStatLog,
     "LoadStatLog: .\\StatLog.vml refused: the file is larger than 1048576 bytes\n"},
    {"Scripts/Huge.vmc", story::LoadConversationScript,
     "LoadConversationScript: Huge.vmc refused: the file is larger than 1048576 bytes\n"},
    {"Settings/Resolution.txt", [](game::Self) { frontend::display_settings_load(); },
     ".\\Settings\\Resolution.txt is larger than any display settings file (536870912 bytes, at most 16384): "
     "not read\n"},
    {"Settings/Music.txt",
     [](game::Self self) {
         game::global(glb::music_state_file_path) = u".\\Settings\\Music.txt";
         game::global(glb::music_base_instance) = 1;
         frontend::music_state_file_read(self);
     },
     ".\\Settings\\Music.txt is larger than any music state file (536870912 bytes, at most 16384): not "
     "read\n"},
    // The start's look for the latest autosave, which it resumes.
    {"Savegames/Latest.vmk", [](game::Self) { gml::file_exists(u".\\Savegames\\Latest.vmk"); }, nullptr},
};

// A 512 MiB record file (sparse: it costs the disk nothing) is refused by its size before a byte
// of it is read, by every record reader, with one line; the progress file is put aside as any
// refused one is.
TEST_F(RecordFiles, ARecordFileLargerThanItsFormatIsRefusedBeforeItIsRead)
{
    constexpr uintmax_t kHuge = uintmax_t(512) << 20;
    newGame();
    caller[var::call_script] = u"Huge.vmc";
    for (const Reader& reader : kReaders) {
        if (!reader.hugeLine)
            continue;
        SCOPED_TRACE(reader.file);
        make(reader.file, "");
        fs::resize_file(vtest::gamePath(reader.file), kHuge);
        reader.read(caller);
        EXPECT_EQ(logged(reader.hugeLine), 1);
    }
    EXPECT_EQ(fs::file_size("Savegames/Progress.vmk.refused"), kHuge);
    EXPECT_EQ(fs::file_size("Savegames/Settings.vmk.refused"), kHuge);

    // The reader's own count: not one byte of the huge file, every byte of a file in its bounds.
    story::FileLines read;
    ASSERT_TRUE(story::story_file::read("progress_load", u".\\StatLog.vml", 1 << 20, read, story::checkProgressLines));
    EXPECT_FALSE(read.check.accepted());
    EXPECT_EQ(read.bytesRead, 0u);
    make("StatLog.vml", "1\r\nEND\r\n");
    ASSERT_TRUE(story::story_file::read("LoadStatLog", u".\\StatLog.vml", 1 << 20, read, story::checkStatLogLines));
    EXPECT_TRUE(read.check.accepted());
    EXPECT_EQ(read.bytesRead, 8u);
}

// A pipe or a folder at the name of a file the game reads (the start's latest autosave among them)
// is refused with a line, at once: a pipe's open waited for a writer for ever, the folder's lock
// held meanwhile; a folder was read as no file, with nothing said.
TEST_F(RecordFiles, APipeOrAFolderAtAFileTheGameReadsIsRefusedWithALineWithoutWaiting)
{
    newGame();
    caller[var::call_script] = u"Huge.vmc";
    fs::create_directories("Scripts");
    fs::create_directories("Settings");
    const struct
    {
        const char* what;
        bool (*place)(const char* file);
    } inTheWay[] = {
        {"a pipe", [](const char* file) { return mkfifo(file, 0600) == 0; }},
        {"a folder", [](const char* file) { return fs::create_directory(file); }},
    };
    // A reader that waits is ended by the alarm, and the test with it.
    alarm(60);
    for (const auto& way : inTheWay) {
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(std::string(way.what) + ", " + reader.file);
            log.lines.clear();
            ASSERT_TRUE(way.place(reader.file));
            reader.read(caller);
            EXPECT_GE(
                log.countContaining(fs::path(reader.file).filename().string() +
                                    " is not a file (a pipe, a device or a folder in the way): not opened\n"),
                1u);
            EXPECT_TRUE(fs::exists(fs::symlink_status(reader.file)));
            fs::remove(reader.file);
        }
    }
    alarm(0);
}

} // namespace
