#pragma once

// The Cg runtime's C interface as the back end calls it, standing in for a runtime that does not
// exist on this platform. Programs are GLSL ("#version 330 compatibility") built as separable GL
// programs; "-Dname=value" arguments become #defines and the entry function is renamed to main.

#include <GL/gl.h>

typedef int CGbool;
#define CG_FALSE 0
#define CG_TRUE 1

typedef struct _CGcontext* CGcontext;
typedef struct _CGprogram* CGprogram;
typedef struct _CGparameter* CGparameter;
typedef struct _CGeffect* CGeffect;

typedef enum
{
    CG_PROFILE_UNKNOWN = 6145,
    CG_PROFILE_VP20 = 6146,
    CG_PROFILE_FP20 = 6147,
    CG_PROFILE_VP30 = 6148,
    CG_PROFILE_FP30 = 6149,
    CG_PROFILE_ARBVP1 = 6150,
    CG_PROFILE_ARBFP1 = 7000,
} CGprofile;

typedef enum
{
    CG_UNDEFINED = 3256,
    CG_ATTR0 = 2113, // CG_ATTR0 + n for generic vertex attribute n, up to CG_ATTR15
    CG_ATTR15 = 2128,
    CG_COLOR1 = 2758,
    CG_NORMAL0 = 3092,
} CGresource;

typedef enum
{
    CG_SOURCE = 4112,
    CG_IMMEDIATE_PARAMETER_SETTING = 4132,
    CG_DEFERRED_PARAMETER_SETTING = 4133,
} CGenum;

typedef enum
{
    CG_NO_ERROR = 0,
    CG_COMPILER_ERROR = 1,
    CG_INVALID_PARAMETER_ERROR = 2,
    CG_INVALID_PROFILE_ERROR = 3,
    CG_PROGRAM_NOT_LOADED_ERROR = 6,
    CG_INVALID_VALUE_TYPE_ERROR = 8,
    CG_NOT_MATRIX_PARAM_ERROR = 9,
    CG_INVALID_ENUMERANT_ERROR = 10,
    CG_INVALID_CONTEXT_HANDLE_ERROR = 16,
    CG_INVALID_PROGRAM_HANDLE_ERROR = 17,
    CG_INVALID_PARAM_HANDLE_ERROR = 18,
    CG_UNKNOWN_PROFILE_ERROR = 19,
    CG_OUT_OF_ARRAY_BOUNDS_ERROR = 23,
    CG_INVALID_EFFECT_HANDLE_ERROR = 41,
} CGerror;

// An effect is source text compiled per pass; the engine's effect data supplies it.
struct _CGeffect
{
    CGcontext context;
    const char* source;
};

CGcontext cgCreateContext();
void cgDestroyContext(CGcontext context); // destroys its programs too
void cgSetParameterSettingMode(CGcontext context, CGenum mode);
CGenum cgGetParameterSettingMode(CGcontext context);

// Errors queue in order; each call takes the oldest, CG_NO_ERROR once the queue is empty.
CGerror cgGetError();

// args: null-terminated. A compile or link failure logs GLSL's info log and gives null.
CGprogram cgCreateProgram(CGcontext context, CGenum type, const char* source, CGprofile profile,
                          const char* entry, const char** args);
CGprogram cgCreateProgramFromEffect(CGeffect effect, CGprofile profile, const char* entry, const char** args);
void cgDestroyProgram(CGprogram program);
// The arguments the program was compiled with, null-terminated.
const char* const* cgGetProgramOptions(CGprogram program);

// Null when the program has no active parameter of that name.
CGparameter cgGetNamedParameter(CGprogram program, const char* name);
CGresource cgGetParameterResource(CGparameter parameter);
unsigned long cgGetParameterResourceIndex(CGparameter parameter);
// Under deferred setting, values reach GL here.
void cgUpdateProgramParameters(CGprogram program);

// The number of contexts created and not yet destroyed.
int cgLiveContextCount();
