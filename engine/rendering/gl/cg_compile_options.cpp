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

} // namespace Vudad::PRendering
