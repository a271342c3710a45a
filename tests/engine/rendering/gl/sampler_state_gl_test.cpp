/*
 * Checks the sampler state from its defaults and setters to the GL object made from it. Settings
 * are kept as small table indices, can be edited until create() succeeds and are frozen after
 * that. create() validates the fields again, then makes a sampler object; without sampler object
 * support the settings are applied to the bound texture instead. The SamplerState tests need no
 * device, while the SamplerStateGL fixtures supply one and read the values back from GL.
 */
#include "engine/core/class_member.h"
#include "engine/core/namespace.h"
#include "engine/core/class_descriptor.h"
#include "engine/core/render_context_lock.h"
#include "engine/rendering/gl/gl_capabilities.h"
#include "engine/rendering/gl/gl_extension_table.h"
#include "engine/rendering/gl/sampler_state_gl.h"
#include "engine/rendering/gl/texture_gl.h"
#include "engine/rendering/texture_format.h"
#include "gl_test_support.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Vudad;
using namespace Vudad::PRendering;
using vtest::glCall;
using Calls = std::vector<std::string>;
using Filter = PSamplerStateBase::PSamplerStateFilterFormatType;
using Wrap = PSamplerStateBase::PSamplerStateWrapFormatType;

namespace {

// Pairs a setter with the name it is registered under for scripts. The rows of kSetters must stay
// in registration order, because one test compares the names as a list.
struct Setting
{
    const char* name;
    std::function<PResult(PSamplerState&)> set;
};

// Every setter with a value the table accepts and that differs from the default.
const Setting kSetters[] = {
    {"setMinFilter", [](PSamplerState& s) { return s.setMinFilter(PSamplerStateBase::FilterNearest); }},
    {"setMagFilter", [](PSamplerState& s) { return s.setMagFilter(PSamplerStateBase::FilterNearest); }},
    {"setWrapS", [](PSamplerState& s) { return s.setWrapS(PSamplerStateBase::WrapClampToEdge); }},
    {"setWrapT", [](PSamplerState& s) { return s.setWrapT(PSamplerStateBase::WrapClampToEdge); }},
    {"setWrapR", [](PSamplerState& s) { return s.setWrapR(PSamplerStateBase::WrapClampToEdge); }},
    {"setLodBias", [](PSamplerState& s) { return s.setLodBias(0.5f); }},
    {"setMaxAnisotropy", [](PSamplerState& s) { return s.setMaxAnisotropy(8.0f); }},
    {"setBorderColor", [](PSamplerState& s) { return s.setBorderColor(0xFF00FF00); }},
    {"setBaseLevel", [](PSamplerState& s) { return s.setBaseLevel(1); }},
    {"setMaxLevel", [](PSamplerState& s) { return s.setMaxLevel(0); }},
    {"setEnableCompare", [](PSamplerState& s) { return s.setEnableCompare(true); }},
};

// The sampler object's name is left out, so two states with equal settings match whether or not GL
// objects exist. The flags are included, so a frozen state does not equal an editable one.
bool sameSettings(const PSamplerStateBase& a, const PSamplerStateBase& b)
{
    return a.m_minFilter == b.m_minFilter && a.m_magFilter == b.m_magFilter && a.m_wrapS == b.m_wrapS &&
           a.m_wrapT == b.m_wrapT && a.m_wrapR == b.m_wrapR && a.m_lodBias == b.m_lodBias &&
           a.m_maxAnisotropy == b.m_maxAnisotropy && a.m_borderColor == b.m_borderColor &&
           a.m_baseLevel == b.m_baseLevel && a.m_maxLevel == b.m_maxLevel && a.m_flags == b.m_flags;
}

// The entry is looked up at the first call and then kept, so a context has to be current by then.
// The starting value of -1 differs from the results expected here, so a query GL rejects does not
// pass unnoticed.
float samplerFloat(GLuint sampler, GLenum parameter)
{
    static const auto get = vtest::glFunction<PFNGLGETSAMPLERPARAMETERFVPROC>("glGetSamplerParameterfv");
    GLfloat value = -1.0f;
    get(sampler, parameter, &value);
    return value;
}

GLint samplerInteger(GLuint sampler, GLenum parameter)
{
    static const auto get = vtest::glFunction<PFNGLGETSAMPLERPARAMETERIVPROC>("glGetSamplerParameteriv");
    GLint value = -1;
    get(sampler, parameter, &value);
    return value;
}

} // namespace

TEST(SamplerState, ANewStateIsTrilinearAndRepeatsOverTheWholeMipRange)
{
    const PSamplerState state;
    // The fields hold table indices, not GL enums: 5 is the last minification filter, which
    // creation turns into GL_LINEAR_MIPMAP_LINEAR.
    EXPECT_EQ(state.m_minFilter, 5);
    EXPECT_EQ(state.m_magFilter, 1);
    EXPECT_EQ(state.m_wrapS, 1);
    EXPECT_EQ(state.m_wrapT, 1);
    EXPECT_EQ(state.m_wrapR, 1);
    EXPECT_EQ(state.m_lodBias, 0.0f);
    EXPECT_EQ(state.m_maxAnisotropy, 1.0f);
    EXPECT_EQ(state.m_borderColor, 0u);
    EXPECT_EQ(state.m_baseLevel, 0u);
    EXPECT_EQ(state.m_maxLevel, 1024u);
    EXPECT_EQ(state.m_flags, 0u);
    EXPECT_EQ(state.m_samplerObject, 0u);
}

TEST(SamplerState, SettersRefuseValuesOutsideTheirTables)
{
    PSamplerState state;
    // Magnification has no mip levels, so a filter that is valid for setMinFilter() is refused
    // here.
    EXPECT_EQ(state.setMagFilter(PSamplerStateBase::FilterNearestMipmapNearest), 5u);
    EXPECT_EQ(state.setMinFilter(Filter(6)), 5u);
    EXPECT_EQ(state.setWrapS(Wrap(5)), 5u);
    EXPECT_EQ(state.setWrapT(Wrap(255)), 5u);
    // The fields are one byte wide, and 0x100 cut to a byte would be 0. The range check therefore
    // has to run on the full value.
    EXPECT_EQ(state.setWrapR(Wrap(0x100)), 5u); // not cut to a byte first
    // After five refusals the state still equals a new one, so a refused call writes nothing.
    EXPECT_TRUE(sameSettings(state, PSamplerState{}));
    EXPECT_EQ(state.setMagFilter(PSamplerStateBase::FilterNearest), 0u);
    EXPECT_EQ(state.m_magFilter, 0);
    EXPECT_EQ(state.setMinFilter(PSamplerStateBase::FilterNearestMipmapLinear), 0u);
    EXPECT_EQ(state.setWrapS(PSamplerStateBase::WrapMirroredRepeat), 0u);
    EXPECT_EQ(state.m_wrapS, 4);
    // Compare on and off again leaves the flags as they were.
    EXPECT_EQ(state.setEnableCompare(true), 0u);
    EXPECT_EQ(state.m_flags, SamplerFlags::Compare);
    EXPECT_EQ(state.setEnableCompare(false), 0u);
    EXPECT_EQ(state.m_flags, 0u);
}

TEST(SamplerState, AFrozenStateRefusesEverySetter)
{
    for (const Setting& setting : kSetters) {
        PSamplerState editable;
        EXPECT_EQ(setting.set(editable), 0u) << setting.name;
        // Each setter must really change an editable state. If its value equalled the default, the
        // unchanged frozen state below would prove nothing.
        EXPECT_FALSE(sameSettings(editable, PSamplerState{})) << setting.name;
        PSamplerState frozen;
        // The flag is set by hand, which freezes the state without a GL device. The setters look
        // at this flag and return 22 before storing anything.
        frozen.m_flags |= SamplerFlags::Created;
        const PSamplerState before = frozen;
        EXPECT_EQ(setting.set(frozen), 22u) << setting.name;
        EXPECT_TRUE(sameSettings(frozen, before)) << setting.name;
    }
}

TEST(SamplerState, MembersAndScriptSettersRegisterInTheirOrder)
{
    (constructClassDescriptor<PBase>(), constructClassDescriptor<PClassDescriptor>(),
     constructClassDescriptor<PClassMember>(), constructClassDescriptor<PNamespace>(),
     constructClassDescriptor<PSamplerStateBase>());
    getClassDescriptor<PBase>()->registerMembers();
    PClassDescriptor* descriptor = getClassDescriptor<PSamplerStateBase>();
    descriptor->registerMembers();
    std::vector<std::string> members, methods;
    for (PClassDataMember* member : descriptor->m_dataMembers)
        members.push_back(member->getName());
    for (PClassMethod* method : descriptor->m_methods)
        methods.push_back(method->getName());
    EXPECT_EQ(members, (std::vector<std::string>{"m_minFilter", "m_magFilter", "m_wrapS", "m_wrapT", "m_wrapR",
                                                 "m_lodBias", "m_maxAnisotropy", "m_borderColor", "m_baseLevel",
                                                 "m_maxLevel", "m_flags"}));
    // The expected method names come from kSetters, so a newly registered setter needs a row there
    // at the same position.
    std::vector<std::string> setters;
    for (const Setting& setting : kSetters)
        setters.push_back(setting.name);
    EXPECT_EQ(methods, setters);
}

class SamplerStateGLDevice : public vtest::GLDeviceTest
{
};

TEST_F(SamplerStateGLDevice, CreatingMakesOneSamplerObjectWithTheSettingsClamped)
{
    ASSERT_FLOAT_EQ(g_glMaxAnisotropy, 16.0f); // llvmpipe's maximum
    struct Case
    {
        float requested, applied;
    };
    // Anisotropy is clamped to the range from 1 to the device's maximum: 0.5 is raised to 1, 32 is
    // lowered to 16, and 4 passes unchanged.
    for (const Case c : {Case{0.5f, 1.0f}, Case{32.0f, 16.0f}, Case{4.0f, 4.0f}}) {
        PSamplerState state;
        state.m_maxAnisotropy = c.requested;
        state.m_maxLevel = 1000;
        state.m_wrapS = PSamplerStateBase::WrapClampToBorder;
        state.m_borderColor = 0xFFFFFFFF; // never applied
        state.m_flags |= SamplerFlags::Compare;
        ASSERT_EQ(state.create(), 0u);
        EXPECT_NE(state.m_samplerObject, 0u);
        EXPECT_TRUE(state.isFrozen());
        // Creating again succeeds without any GL call, so callers may repeat create() and no
        // second object is made.
        EXPECT_EQ(calls([&] { EXPECT_EQ(state.create(), 0u); }), Calls{});
        PRenderContextLock lock;
        const GLuint sampler = state.m_samplerObject;
        EXPECT_EQ(samplerFloat(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT), c.applied);
        EXPECT_EQ(samplerFloat(sampler, GL_TEXTURE_MIN_LOD), 0.0f);
        // The mip level limits are passed on as LOD limits: level 1000 becomes a maximum LOD of
        // 1000.0.
        EXPECT_EQ(samplerFloat(sampler, GL_TEXTURE_MAX_LOD), 1000.0f);
        EXPECT_EQ(samplerInteger(sampler, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);
        EXPECT_EQ(samplerInteger(sampler, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
        EXPECT_EQ(samplerInteger(sampler, GL_TEXTURE_COMPARE_MODE), GL_COMPARE_R_TO_TEXTURE);
        EXPECT_EQ(samplerInteger(sampler, GL_TEXTURE_COMPARE_FUNC), GL_LESS);
        // The -1 values would show if GL wrote nothing. A sum of 0 is GL's default transparent
        // black, whereas the white set above would give 4.
        GLfloat border[4] = {-1, -1, -1, -1};
        vtest::glFunction<PFNGLGETSAMPLERPARAMETERFVPROC>("glGetSamplerParameterfv")(sampler, GL_TEXTURE_BORDER_COLOR,
                                                                                     border);
        EXPECT_EQ(border[0] + border[1] + border[2] + border[3], 0.0f);
    }
}

TEST_F(SamplerStateGLDevice, DestroyingTheStateDeletesItsObject)
{
    GLuint name = 0;
    {
        PSamplerState state;
        ASSERT_EQ(state.create(), 0u);
        // The name is copied out because the state is gone when GL is asked about it. The inner
        // scope runs the destructor, which deletes the object.
        name = state.m_samplerObject;
    }
    PRenderContextLock lock;
    EXPECT_FALSE(vtest::glFunction<PFNGLISSAMPLERPROC>("glIsSampler")(name));
}

TEST_F(SamplerStateGLDevice, ALoadedSettingOutsideItsTableIsNotCreated)
{
    PSamplerState state;
    // Writing the field directly bypasses the setter's check, so create() has to check the tables
    // itself. Wrap indices end at 4, so 9 fails before any GL call is made, and the state stays
    // unfrozen.
    state.m_wrapT = 9; // as cluster data may carry it
    vtest::LogCapture log;
    EXPECT_EQ(calls([&] { EXPECT_EQ(state.create(), 5u); }), Calls{});
    EXPECT_EQ(state.m_samplerObject, 0u);
    EXPECT_FALSE(state.isFrozen());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, MessageError);
    EXPECT_EQ(state.setWrapT(PSamplerStateBase::WrapRepeat), 0u); // still editable, so it can be mended
    EXPECT_EQ(state.create(), 0u);
}

class SamplerStateGLWithoutSamplerObjects : public vtest::GLDeviceTest
{
protected:
    void SetUp() override
    {
        // The entries are withheld before the base SetUp(), which brings up the device; afterwards
        // it would be too late to influence which ones it finds.
        vtest::TestDispatch::withheldEntries = {"glSamplerParameteri", "glSamplerParameterf", "glGenSamplers",
                                                "glDeleteSamplers", "glBindSampler"};
        vtest::GLDeviceTest::SetUp();
    }
};

TEST_F(SamplerStateGLWithoutSamplerObjects, TheSettingsGoToTheBoundTexture)
{
    ASSERT_FALSE(glSamplerObjectsAvailable());
    PSamplerState state;
    state.m_minFilter = PSamplerStateBase::FilterNearest;
    state.m_wrapS = PSamplerStateBase::WrapClampToEdge;
    ASSERT_EQ(state.create(), 0u);
    EXPECT_EQ(state.m_samplerObject, 1u); // the fallback's name

    PTexture2D texture;
    ASSERT_EQ(texture.setDimensionsAndFormat(2, 2, getTextureFormatRecord(TextureFormatId::RGBA8), 0), 0u);
    ASSERT_EQ(texture.create(), 0u);
    PRenderContextLock lock;
    glBindTexture(GL_TEXTURE_2D, texture.currentGLName());
    // Without sampler objects the settings belong to the texture, so it must be bound to the given
    // target first, and the call has to be repeated for each texture that uses the state.
    EXPECT_EQ(state.applyToBoundTexture(GL_TEXTURE_2D), 0u);
    GLint minFilter = 0, wrapS = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glBindTexture(GL_TEXTURE_2D, 0);
    // GL's own defaults for a texture are GL_NEAREST_MIPMAP_LINEAR and GL_REPEAT, so these two
    // values can only have come from a setting made after the texture was generated.
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    texture.destroy();
}
