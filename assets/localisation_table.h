#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/platform/result.h"

class ArchiveManager;

// The texts of the current language by number, from "GL/<file name>" (archive first). The current
// language is always "English". Only ids below the entry count hold texts; they are kept by id,
// so a large entry count costs nothing until texts arrive.
class LocalisationTable
{
public:
    // Replaces the table. Result::Ok; Result::FileNotFound for a missing or empty file (the table
    // stays empty); Result::CorruptData for a language block that lies behind the language list,
    // Result::InsufficientData for a file that ends before the end marker: these keep what was
    // read, with a log line.
    Vudad::PResult Load(const char* fileName, ArchiveManager* archive);
    void Clear();
    const char* GetLanguageName() const { return "English"; }

    uint32_t GetEntryCount() const { return m_entryCount; }
    // The text of id, or null when it has none.
    const char16_t* GetText(uint32_t id) const;

private:
    uint32_t m_entryCount = 0;
    std::map<uint32_t, std::u16string> m_texts;
};
