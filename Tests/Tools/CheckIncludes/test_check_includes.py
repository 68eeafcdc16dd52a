"""The include check on small trees: a tree that keeps every wall passes, each break fails."""
import contextlib
import importlib.util
import io
import os
import tempfile
import unittest

SCRIPT = os.environ.get("VELMOR_CHECK_INCLUDES",
                        os.path.join(os.path.dirname(__file__), "..", "..", "..", "scripts", "check-includes.py"))

AREAS = {
    "Source/Common/Velmor/Core": "velmor_add_library(Core)",
    "Source/Common/Velmor/GUI": "velmor_add_library(GUI DEPS Velmor::Core)",
    "Source/Platform/X11": "velmor_add_library(Platform/X11 DEPS Velmor::GUI)",
    "Source/Common/Velmor/Audio/DSP": "velmor_add_library(Audio/DSP DEPS Velmor::Core)",
    "Source/Common/Velmor/Audio/PluginHost": "velmor_add_library(Audio/PluginHost DEPS Velmor::Audio::DSP)",
    "Source/Ext/VST3Plugin": "velmor_add_library(Ext/VST3Plugin DEPS Velmor::Audio::DSP)",
    # The drawn side of the wrapper links the engine's side: that way round is allowed.
    "Source/Ext/VST3Plugin/Editor": "velmor_add_library(Ext/VST3Plugin/Editor DEPS Velmor::Ext::VST3Plugin Velmor::GUI)",
    "Source/Common/Velmor/AppEngine": "velmor_add_library(AppEngine DEPS Velmor::GUI)",
}
FILES = {
    "Source/Common/Velmor/Core/CString.h": "#pragma once\n",
    "Source/Common/Velmor/GUI/CWidget.h": '#pragma once\n#include "Velmor/GUI/Private/CGUIRunLoop.h"\n',
    "Source/Common/Velmor/GUI/IWidget.h": "#pragma once\n",
    "Source/Common/Velmor/GUI/Private/CGUIRunLoop.h": "namespace Velmor::GUI::Private { class CGUIRunLoop; }\n",
    "Source/Platform/X11/CX11Backend.cpp": '#include "Velmor/GUI/Private/CGUIRunLoop.h"\nGUI::Private::CGUIRunLoop* loop;\n',
    "Source/Common/Velmor/Audio/DSP/CFilter.cpp": '#include "Velmor/Core/CString.h"\n#include <cmath>\n',
    "Source/Common/Velmor/Audio/PluginHost/CHost.cpp": '#include "Velmor/GUI/IWidget.h"\n',
    "Source/Ext/VST3Plugin/Editor/CVST3PlugEditor.cpp": '#include "Velmor/GUI/CWidget.h"\n',
    "Source/Common/Velmor/AppEngine/CApp.cpp": '#include "Velmor/GUI/CWidget.h"\n// runs on the [main thread]\n',
    "Source/Common/Velmor/Audio/DSP/Filters/CGain.cpp": "",
    "Tools/VST3Render/Render.cpp": "",
    "Tests/Common/Velmor/Core/CStringTest.cpp": "",
    "Tests/Common/Velmor/Audio/DSP/Filters/CGainTest.cpp": "",
    "Tests/Tools/VST3Render/RenderTest.cpp": "",
}


def load_check():
    spec = importlib.util.spec_from_file_location("check_includes", SCRIPT)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


class CheckIncludesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        areas = "\n    ".join(AREAS)
        self.write("CMakeLists.txt", f"set(VELMOR_AREAS\n    {areas}\n)\n")
        for area, call in AREAS.items():
            self.write(f"{area}/CMakeLists.txt", f"# The area {area}. More words.\n{call}\n")
        for path, text in FILES.items():
            self.write(path, text)
        self.assertEqual(self.run_check("--write-docs")[0], 0)

    def tearDown(self):
        self.folder.cleanup()

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def run_check(self, *extra):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = load_check().main(["--root", self.root, *extra])
        return status, out.getvalue()

    def test_a_tree_that_keeps_every_wall_passes(self):
        status, out = self.run_check()
        self.assertEqual((status, out), (0, ""))

    def test_each_break_is_refused(self):
        cases = [
            ("an engine area includes a GUI header",
             "Source/Common/Velmor/Audio/PluginHost/CSlotMenu.cpp", '#include "Velmor/GUI/CWidget.h"\n',
             "the engine never reaches the GUI"),
            ("the VST3 wrapper outside its editor files includes a GUI header",
             "Source/Ext/VST3Plugin/CVST3Controller.cpp", '#include "Velmor/GUI/CWidget.h"\n',
             "the engine never reaches the GUI"),
            ("an engine area includes a windowing library",
             "Source/Common/Velmor/Audio/DSP/CScope.cpp", "#include <xcb/xcb.h>\n",
             "never reaches a windowing or drawing library"),
            ("an engine area includes a drawing library",
             "Source/Common/Velmor/Audio/DSP/CScope.cpp", "#include <cairo.h>\n",
             "never reaches a windowing or drawing library"),
            ("a private toolkit header outside the toolkit",
             "Source/Common/Velmor/AppEngine/CLoop.cpp", '#include "Velmor/GUI/Private/CGUIRunLoop.h"\n',
             "use the public names"),
            ("a private toolkit name outside the toolkit",
             "Source/Common/Velmor/AppEngine/CLoop.h", "void Bind(GUI::Private::CGUIRunLoop* loop);\n",
             "names the toolkit's private layer"),
            ("a forward declaration into the private namespace",
             "Source/Common/Velmor/AppEngine/CLoop.h", "namespace Velmor::GUI::Private { class CGUIRunLoop; }\n",
             "names the toolkit's private layer"),
            ("the old thread name across a block comment's line break",
             "Source/Common/Velmor/AppEngine/CNote.h", "/** Called on the GUI\n    thread only. */\n",
             '"GUI thread" is the [main thread]'),
            ("the old thread name across two line comments",
             "Source/Common/Velmor/AppEngine/CNote.h", "// Called on the GUI\n// thread only.\n",
             '"GUI thread" is the [main thread]'),
        ]
        for name, path, text, message in cases:
            with self.subTest(name):
                self.write(path, text)
                status, out = self.run_check()
                os.remove(os.path.join(self.root, path))
                self.assertEqual(status, 1, out)
                self.assertIn(message, out)
                self.assertIn(path, out)

    def test_an_engine_library_linking_the_drawn_tier_is_refused(self):
        cases = [
            ("directly", "Source/Common/Velmor/Audio/DSP",
             "velmor_add_library(Audio/DSP DEPS Velmor::Core Velmor::GUI)", "links GUI (Audio/DSP -> GUI)"),
            ("through a library it links", "Source/Common/Velmor/Audio/PluginHost",
             "velmor_add_library(Audio/PluginHost DEPS Velmor::Audio::DSP Velmor::AppEngine)",
             "links GUI (Audio/PluginHost -> AppEngine -> GUI)"),
            ("through a library an engine library links", "Source/Common/Velmor/Audio/DSP",
             "velmor_add_library(Audio/DSP DEPS Velmor::Core Velmor::AppEngine)",
             "links GUI (Ext/VST3Plugin -> Audio/DSP -> AppEngine -> GUI)"),
            ("privately", "Source/Ext/VST3Plugin",
             "velmor_add_library(Ext/VST3Plugin DEPS Velmor::Audio::DSP PRIVATE_DEPS Velmor::Platform::X11)",
             "links Platform/X11 (Ext/VST3Plugin -> Platform/X11)"),
        ]
        for name, area, call, message in cases:
            with self.subTest(name):
                lists = f"{area}/CMakeLists.txt"
                with open(os.path.join(self.root, lists), encoding="utf-8") as f:
                    kept = f.read()
                self.write(lists, f"# The area {area}.\n{call}\n")
                status, out = self.run_check()
                self.write(lists, kept)
                self.assertEqual(status, 1, out)
                self.assertIn(message + ": the engine never links the drawn tier", out)
        self.assertEqual(self.run_check(), (0, ""))

    def test_a_test_away_from_its_source_is_refused(self):
        cases = [
            ("beside its area, not in its source's topic folder", "Tests/Common/Velmor/Audio/DSP/CGainTest.cpp",
             "Tests/Common/Velmor/Audio/DSP/Filters/CGainTest.cpp"),
            ("in another area's folder", "Tests/Common/Velmor/GUI/CStringTest.cpp",
             "Tests/Common/Velmor/Core/CStringTest.cpp"),
            ("a tool's test outside its tool's folder", "Tests/Tools/RenderTest.cpp",
             "Tests/Tools/VST3Render/RenderTest.cpp"),
        ]
        for name, path, wanted in cases:
            with self.subTest(name):
                self.write(path, "")
                status, out = self.run_check()
                os.remove(os.path.join(self.root, path))
                self.assertEqual(status, 1, out)
                self.assertIn(f"{path}: its source", out)
                self.assertIn(f"tests mirror their sources: {wanted}", out)

    def test_what_the_mirror_allows(self):
        cases = [
            ("a test with no source of its name", {"Tests/Common/Velmor/Core/StringFaultsTest.cpp": ""}),
            ("a name two areas use, the test at one of them",
             {"Source/Common/Velmor/GUI/CString.h": "#pragma once\n", "Tests/Common/Velmor/GUI/CStringTest.cpp": ""}),
            ("a helper that is no test", {"Tests/Common/Velmor/GUI/CStringTestSupport.h": "#pragma once\n"}),
        ]
        for name, files in cases:
            with self.subTest(name):
                for path, text in files.items():
                    self.write(path, text)
                status, out = self.run_check()
                for path in files:
                    os.remove(os.path.join(self.root, path))
                self.assertEqual((status, out), (0, ""))

    def test_what_the_walls_allow(self):
        cases = [
            ("a private name in a string or comment", "Source/Common/Velmor/AppEngine/CText.cpp",
             'const char* kText = "GUI::Private::x"; // GUI::Private stays inside\n'),
            ("a GUI interface in the engine", "Source/Common/Velmor/Audio/DSP/CView.cpp",
             '#include "Velmor/GUI/IWidget.h"\n'),
            ("the standard library in the engine", "Source/Common/Velmor/Audio/DSP/CMath.cpp", "#include <vector>\n"),
        ]
        for name, path, text in cases:
            with self.subTest(name):
                self.write(path, text)
                status, out = self.run_check()
                os.remove(os.path.join(self.root, path))
                self.assertEqual((status, out), (0, ""))

    def test_the_architecture_document_follows_the_build(self):
        self.write("Source/Common/Velmor/AppEngine/CMakeLists.txt",
                   "# The engine.\nvelmor_add_library(AppEngine DEPS Velmor::Core PRIVATE_DEPS Velmor::GUI)\n")
        status, out = self.run_check()
        self.assertEqual(status, 1)
        self.assertIn("docs/architecture.md: its generated part differs", out)

        self.assertEqual(self.run_check("--write-docs")[0], 0)
        self.assertEqual(self.run_check(), (0, ""))
        with open(os.path.join(self.root, "docs", "architecture.md"), encoding="utf-8") as f:
            document = f.read()
        self.assertIn("Core <- AppEngine (GUI)", document)
        self.assertIn("| 1 | `Core` | The area Source/Common/Velmor/Core |", document)

    def test_hand_written_prose_around_the_generated_part_is_kept(self):
        path = os.path.join(self.root, "docs", "architecture.md")
        with open(path, encoding="utf-8") as f:
            document = f.read()
        with open(path, "w", encoding="utf-8") as f:
            f.write("# Prose kept\n\n" + document.split("\n", 2)[2] + "\n## After\n")
        self.assertEqual(self.run_check("--write-docs")[0], 0)
        with open(path, encoding="utf-8") as f:
            rewritten = f.read()
        self.assertTrue(rewritten.startswith("# Prose kept\n"))
        self.assertTrue(rewritten.endswith("## After\n"))


if __name__ == "__main__":
    unittest.main()
