"""Checks what users of the Debian package get.

  package_test.py man-pages BIN_DIR MAN_DIR
      the manual pages name the same options and failure codes as pairsheet-match --help;
  package_test.py package BUILD_DIR DATA_DIR VERSION
      cpack makes pairsheet_VERSION_amd64.deb; unpacked into a scratch root it holds the listed
      files, its Depends come from the programs' libraries, the installed pairsheet-match matches
      two small tables, the desktop entry and the AppStream file validate, the manual pages
      render without warnings and the bash completion offers the options of --help.
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile
import unittest

ENV = dict(os.environ)


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, env=kwargs.pop("env", ENV),
                          **kwargs)


def help_options_and_codes(tool):
    out = run([tool, "--help"], check=True).stdout
    options = set(re.findall(r"^  (--[a-z0-9-]+)", out.split("Fehlercodes bei --json:")[0], re.M))
    codes = set(re.findall(r"^  ([a-z-]+) ", out.split("Fehlercodes bei --json:")[1], re.M))
    return options, codes


def man_page_text(path):
    with gzip.open(path, "rt", encoding="utf-8") as f:
        return f.read()


def man_options_and_codes(path):
    roff = man_page_text(path)
    # Options are set in bold wherever they are named; codes are the tags of their section.
    options = set(re.findall(r"\\fB(--[a-z0-9-]+)", roff))
    options.discard("--")
    codes_section = roff.split(".SH FEHLERCODES")[1].split(".SH ")[0]
    codes = set(re.findall(r"^\\fB([a-z-]+)\\fR$", codes_section, re.M))
    return options, codes


class ManPages(unittest.TestCase):
    bin_dir = man_dir = None

    def test_the_manual_page_names_every_option_and_code_of_the_help_and_no_other(self):
        help_options, help_codes = help_options_and_codes(
            os.path.join(self.bin_dir, "pairsheet-match"))
        man_options, man_codes = man_options_and_codes(
            os.path.join(self.man_dir, "pairsheet-match.1.gz"))
        self.assertGreater(len(help_options), 10)
        self.assertEqual(man_options, help_options)
        self.assertGreater(len(help_codes), 7)
        self.assertEqual(man_codes, help_codes)


def complete(completion, words):
    """The words bash offers for the last of words after pairsheet-match."""
    line = "pairsheet-match " + " ".join(words)
    script = (f'source "{completion}"\n'
              f'COMP_WORDS=(pairsheet-match {" ".join(repr(w) for w in words)})\n'
              f'COMP_CWORD={len(words)}\nCOMP_LINE="{line}"\n'
              '_pairsheet_match\nprintf "%s\\n" "${COMPREPLY[@]}"\n')
    out = run(["bash", "-c", script], check=True).stdout
    return [w for w in out.split("\n") if w]


class Package(unittest.TestCase):
    build_dir = data_dir = version = None

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        out = os.path.join(cls.scratch.name, "out")
        made = run(["cpack", "-G", "DEB", "--config",
                    os.path.join(cls.build_dir, "CPackConfig.cmake"), "-B", out])
        if made.returncode != 0:
            raise AssertionError("cpack failed:\n" + made.stdout + made.stderr)
        cls.deb = os.path.join(out, f"pairsheet_{cls.version}_amd64.deb")
        cls.root = os.path.join(cls.scratch.name, "root")
        subprocess.run(["dpkg", "-x", cls.deb, cls.root], check=True)
        cls.usr = os.path.join(cls.root, "usr")

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_package_holds_the_programs_desktop_files_manual_pages_and_completion(self):
        files = set()
        for folder, _, names in os.walk(self.root):
            files.update(os.path.relpath(os.path.join(folder, n), self.root) for n in names)
        expected = {
            "usr/bin/pairsheet", "usr/bin/pairsheet-match", "usr/bin/pairsheet-server",
            "usr/share/applications/pairsheet.desktop",
            "usr/share/metainfo/de.morvalent.pairsheet.metainfo.xml",
            "usr/share/man/man1/pairsheet.1.gz", "usr/share/man/man1/pairsheet-match.1.gz",
            "usr/share/bash-completion/completions/pairsheet-match",
        } | {f"usr/share/icons/hicolor/{s}x{s}/apps/pairsheet.png" for s in (16, 24, 32, 48)}
        self.assertEqual(files, expected)
        for program in ("pairsheet", "pairsheet-match", "pairsheet-server"):
            self.assertTrue(os.access(os.path.join(self.usr, "bin", program), os.X_OK), program)

    def test_depends_are_the_libraries_the_programs_link(self):
        fields = run(["dpkg-deb", "-f", self.deb, "Package", "Version", "Architecture",
                      "Depends"], check=True).stdout
        self.assertIn(f"Package: pairsheet\nVersion: {self.version}\nArchitecture: amd64\n",
                      fields)
        depends = fields.split("Depends: ")[1]
        for library in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                        "libgsf-1-114", "libzip4", "libxlsxwriter", "libexpat1", "libutf8proc2"):
            self.assertRegex(depends, rf"(^|, ){re.escape(library)}[a-z0-9]* \(>= ", library)

    def test_the_installed_pairsheet_match_matches_two_tables_with_its_own_server(self):
        tool = os.path.join(self.usr, "bin", "pairsheet-match")
        table1 = os.path.join(self.data_dir, "cli", "table1.csv")
        table2 = os.path.join(self.data_dir, "cli", "table2.xlsx")
        done = run([tool, table1, "1", table2, "2"], env={"PATH": "/nonexistent"})
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout, "3 Übereinstimmungen, 2 Zeilen Rest in Tabelle 1, "
                                      "1 Zeilen Rest in Tabelle 2\n")
        version = run([tool, "--version"], check=True).stdout
        self.assertEqual(version, f"pairsheet-match {self.version}\n")

    def test_the_desktop_entry_and_the_appstream_file_validate(self):
        desktop = os.path.join(self.usr, "share", "applications", "pairsheet.desktop")
        checked = run(["desktop-file-validate", desktop])
        self.assertEqual((checked.returncode, checked.stdout), (0, ""), checked.stderr)
        metainfo = os.path.join(self.usr, "share", "metainfo",
                                "de.morvalent.pairsheet.metainfo.xml")
        checked = run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo])
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        with open(metainfo, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(f'<release version="{self.version}"', text)
        self.assertIn('<summary xml:lang="de">', text)
        self.assertIn("<screenshot type=\"default\">", text)

    def test_the_manual_pages_render_without_warnings(self):
        for page in ("pairsheet", "pairsheet-match"):
            path = os.path.join(self.usr, "share", "man", "man1", page + ".1.gz")
            shown = run(["man", "--warnings", "-E", "UTF-8", "-l", path],
                        env=dict(ENV, LC_ALL="C.UTF-8", MANWIDTH="80", MANPAGER="cat",
                                 PAGER="cat"))
            self.assertEqual(shown.returncode, 0, shown.stderr)
            self.assertEqual(shown.stderr, "", page)
            self.assertIn(page + " -", shown.stdout)

    def test_bash_completes_options_mode_and_layout_values_and_files(self):
        completion = os.path.join(self.usr, "share", "bash-completion", "completions",
                                  "pairsheet-match")
        help_options, _ = help_options_and_codes(os.path.join(self.usr, "bin", "pairsheet-match"))
        self.assertEqual(set(complete(completion, ["--"])) - {"--"}, help_options)
        self.assertEqual(complete(completion, ["--mo"]), ["--mode"])
        self.assertEqual(complete(completion, ["--mode", ""]),
                         ["contains", "equals", "starts", "ends"])
        self.assertEqual(complete(completion, ["--layout", "s"]), ["single", "sheets"])
        cli = os.path.join(self.data_dir, "cli")
        files = complete(completion, ["--json", os.path.join(cli, "table1.x")])
        self.assertEqual(sorted(files),
                         [os.path.join(cli, "table1.xls"), os.path.join(cli, "table1.xlsx")])


if __name__ == "__main__":
    mode = sys.argv[1]
    if mode == "man-pages":
        ManPages.bin_dir, ManPages.man_dir = sys.argv[2:4]
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(ManPages)
    else:
        Package.build_dir, Package.data_dir, Package.version = sys.argv[2:5]
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(Package)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
