/*
 * Checks what the OpenGL library adds to a script engine and how its functions behave when called.
 * Counts taken before and after registration give the size of the addition and show that a repeat
 * adds nothing. Functions that take arrays compare the length with what the parameter name needs
 * before they pass the data on. The last test reads a value back from OpenGL and is skipped when
 * there is no context.
 */
#include "ScriptLibraryTestSupport.h"

#include "Common/Velmor/Views/OpenGL/GLTestSupport.h"

#include <GL/gl.h>

#include <array>
#include <string>

namespace Velmor::ScriptLibraries
{
namespace
{
using namespace AngelScript;

// A snapshot of three engine counters; the defaulted comparison lets a test compare the whole
// snapshot at once.
struct SRegistered
{
    asUINT typedefs, properties, functions;
    bool operator==(const SRegistered&) const = default;
};

SRegistered Registered(asIScriptEngine* engine)
{
    return {engine->GetTypedefCount(), engine->GetGlobalPropertyCount(), engine->GetGlobalFunctionCount()};
}

using GUI::OpenGL::Testing::CCurrentGLContext;

} // namespace

TEST(OpenGLLibrary, DeclaresTheTypesConstantsAndFunctionsOfOpenGL11Once)
{
    // A plain engine is used because the first count must fall between creating the engine and
    // registering the library, which SLibraryEngine does in one step.
    AngelScriptEngine::Testing::SEngine plain;
    InstallScriptLibraries();
    const SRegistered before = Registered(plain.engine.GetScriptEngine());
    ASSERT_TRUE(plain.engine.RegisterLibrary("OpenGL"));
    const SRegistered after = Registered(plain.engine.GetScriptEngine());
    // 183 number-only functions and the four that take arrays.
    EXPECT_EQ(after, (SRegistered{before.typedefs + 14, before.properties + 572, before.functions + 187})) << plain.log.All();
    EXPECT_TRUE(plain.engine.RegisterLibrary("OpenGL"));
    EXPECT_EQ(Registered(plain.engine.GetScriptEngine()), after) << "a second registration adds nothing";
}

TEST(OpenGLLibrary, ScriptsSeeTheStandardNamesAndOnlyNumberFunctions)
{
    Testing::SLibraryEngine gl("OpenGL");
    EXPECT_EQ(gl.Text("return formatInt(GL_TRIANGLES);"), "4");
    EXPECT_EQ(gl.Text("return GL_TEXTURE_COMPONENTS == GL_TEXTURE_INTERNAL_FORMAT && GL_LOGIC_OP == GL_INDEX_LOGIC_OP ? \"same\" : \"differ\";"),
              "same");
    // The colour bit is 0x4000 and the depth bit 0x100, so the mask is 16384 + 256 = 16640.
    EXPECT_EQ(gl.Text("GLbitfield mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT; return formatInt(mask);"), "16640");
    // The two array names are 0x8093 and 0x8074, which differ by 31, and 0x80E7 is 32999.
    EXPECT_EQ(gl.Text("return formatInt(GL_EDGE_FLAG_ARRAY_POINTER_EXT - GL_VERTEX_ARRAY_EXT) + \" \" + formatInt(GL_COLOR_INDEX16_EXT);"),
              "31 32999");
    // This test makes no context current, so it checks only that the calls compile and run, not
    // what they draw.
    EXPECT_TRUE(gl.Run("glBegin(GL_TRIANGLES); glVertex3f(0, 0, 0); glEnd(); GLenum e = glGetError();")) << gl.log.All();
    // One call passes a matrix as an array and the other returns text; neither function is offered
    // to scripts.
    for (const char* absent : {"array<float> m(16); glLoadMatrixf(m);", "glGetString(GL_VERSION);"})
    {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(gl.Run(absent));
    }
}

// A vector shorter than OpenGL reads for its parameter name never reaches OpenGL.
TEST(OpenGLLibrary, ArrayFunctionsRefuseVectorsShorterThanTheirParameterName)
{
    struct SCase
    {
        const char* call; // %s stands for the array
        const char* elementType;
        int shortLength;  // refused
        int fullLength;   // taken
    };
    // The full length is what OpenGL reads for the name: four for a position or colour, three for
    // a direction or colour indexes, one for a single number. For a single number the refused
    // length is therefore zero, an empty array.
    const SCase cases[] = {
        {"glLightfv(GL_LIGHT0, GL_POSITION, v);", "GLfloat", 3, 4},
        {"glLightfv(GL_LIGHT0, GL_DIFFUSE, v);", "GLfloat", 1, 4},
        {"glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, v);", "GLfloat", 2, 3},
        {"glLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, v);", "GLfloat", 0, 1},
        {"glLightiv(GL_LIGHT0, GL_AMBIENT, v);", "GLint", 3, 4},
        {"glLightiv(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, v);", "GLint", 0, 1},
        {"glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, v);", "GLfloat", 3, 4},
        {"glMaterialfv(GL_FRONT, GL_SHININESS, v);", "GLfloat", 0, 1},
        {"glMaterialiv(GL_FRONT, GL_COLOR_INDEXES, v);", "GLint", 2, 3},
        {"glMaterialiv(GL_FRONT, GL_EMISSION, v);", "GLint", 3, 4},
        {"glLightfv(GL_LIGHT0, 0x7777, v);", "GLfloat", 3, 4}, // an unknown name counts as the longest
    };
    // Whether a context was obtained is not tested, since the checks look at the script's result
    // and log and not at OpenGL's state.
    CCurrentGLContext context;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.call);
        for (int length : {c.shortLength, c.fullLength})
        {
            // A new engine for each length starts with its own log, so the exception from the
            // short array cannot show up in the run with the full one.
            Testing::SLibraryEngine gl("OpenGL");
            // The first case becomes "array<GLfloat> v(3, 1);" followed by the call, that is,
            // three elements of value 1.
            const std::string code = std::string("array<") + c.elementType + "> v(" + std::to_string(length) + ", 1); " + c.call;
            EXPECT_EQ(gl.Run(code), length == c.fullLength) << gl.log.All();
            EXPECT_EQ(gl.log.Has("Exception: Index out of bounds"), length != c.fullLength) << gl.log.All();
        }
    }
}

TEST(OpenGLLibrary, ArrayFunctionsHandTheScriptsValuesToOpenGL)
{
    CCurrentGLContext context;
    // The value is read back from OpenGL below, which needs a current context.
    if (!context)
        GTEST_SKIP() << "no OpenGL driver";
    Testing::SLibraryEngine gl("OpenGL");
    // These fractions are exact in binary, so the comparison can be exact too. They differ from
    // the light's initial diffuse colour of 0, 0, 0, 1, so a call without effect would be noticed.
    ASSERT_TRUE(gl.Run("array<GLfloat> c = {0.25, 0.5, 0.75, 1}; glLightfv(GL_LIGHT1, GL_DIFFUSE, c);")) << gl.log.All();
    std::array<GLfloat, 4> diffuse{};
    glGetLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse.data());
    EXPECT_EQ(diffuse, (std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1.0f}));
}

} // namespace Velmor::ScriptLibraries
