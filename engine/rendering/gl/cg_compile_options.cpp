/*
 * Keeps a linked list of extra compile options for each known profile and turns it into a
 * null-terminated argument array. Size the array with countCompileArguments, then pass that size
 * to fillCompileArguments, with no change to the options in between, because both walk the same
 * global lists.
 */
#include "engine/rendering/gl/cg_compile_options.h"

namespace Vudad::PRendering {

namespace {

struct ProfileOptions
{
    int profile;
    PCgCompileOption* first;
};

// CG_PROFILE_VP20, VP30, ARBVP1, FP20, FP30, ARBFP1.
ProfileOptions g_profileOptions[] = {
    {6146, nullptr}, {6148, nullptr}, {6150, nullptr}, {6147, nullptr}, {6149, nullptr}, {7000, nullptr},
};

ProfileOptions* findProfile(int profile)
{
    for (ProfileOptions& entry : g_profileOptions)
        if (entry.profile == profile)
            return &entry;
    return nullptr;
}

} // namespace

PResult addCgCompileOption(int profile, PCgCompileOption* option)
{
    ProfileOptions* entry = findProfile(profile);
    if (!entry)
        return Result::NotFound;
    PCgCompileOption** link = &entry->first;
    // The walk to the tail doubles as the duplicate check. Options are chained through their own
    // m_next, so each must outlive its list and belong to only one.
    for (; *link; link = &(*link)->m_next)
        if (*link == option)
            return Result::Ok;
    *link = option;
    return Result::Ok;
}

PCgCompileOption* getCgCompileOptions(int profile)
{
    ProfileOptions* entry = findProfile(profile);
    return entry ? entry->first : nullptr;
}

int countCompileArguments(int profile)
{
    ProfileOptions* entry = findProfile(profile);
    if (!entry)
        return 5;
    // Four defines and the closing null.
    int count = 5;
    bool profileOption = false;
    for (const PCgCompileOption* option = entry->first; option; option = option->m_next) {
        if (!option->m_enabled)
            continue;
        ++count;
        profileOption = profileOption || option->m_isProfileOption;
    }
    // One extra slot for -profileopts, however many profile options follow it.
    return count + (profileOption ? 1 : 0);
}

PResult fillCompileArguments(int profile, const char** args, int n)
{
    if (n < 5)
        return Result::InsufficientData;
    static constexpr const char* kDefines[] = {"-DtexDepth2Dproj_precise=tex2Dproj", "-DtexDepth2D_precise=tex2D",
                                               "-DtexDepth2Dproj=tex2Dproj", "-DtexDepth2D=tex2D"};
    for (int i = 0; i < 4; ++i)
        args[n - 5 + i] = kDefines[i];
    args[n - 1] = nullptr;
    ProfileOptions* entry = findProfile(profile);
    if (!entry)
        return Result::Ok;
    // Profile options grow from the front, the others backwards from just before the defines. For
    // profile options A and B and another option C, n is 9: -profileopts, A, B, C, four defines,
    // null. Several other options therefore end up in reverse list order.
    int front = 0;
    int back = n - 6;
    bool profileOptions = false;
    for (const PCgCompileOption* option = entry->first; option; option = option->m_next) {
        if (!option->m_enabled)
            continue;
        if (back < front)
            return Result::InsufficientData;
        if (option->m_isProfileOption) {
            if (!profileOptions) {
                profileOptions = true;
                args[front++] = "-profileopts";
                if (back < front)
                    return Result::InsufficientData;
            }
            args[front++] = option->m_text;
        } else {
            args[back--] = option->m_text;
        }
    }
    return Result::Ok;
}

} // namespace Vudad::PRendering
