"""kestrova-dump.exe of the unpacked .zip under Wine, with the ExifTool for Windows that the package
carries: a packaged run wherever the package lies and whatever folder it is started from. Every
file name reaches ExifTool whole, however written, and the text is the Linux program's with the
Perl ExifTool of the same version, but for the lines that name the file system."""

import os
import re
import subprocess
import tempfile
import unittest

import windows_support as support
import samples  # noqa: E402  (tests/e2e, on the path that windows_support sets)

# A name outside the Basic Multilingual Plane, which ExifTool for Windows lists in a folder by its
# 8.3 short name.
ASTRAL_NAME = "写真 Ünï 🦅.jpg"


def by_header(text):
    """kestrova-dump's text for several files as {the path in a file's header: that file's text}."""
    parts = re.split(rb"^==> (.*) <==\n", text, flags=re.MULTILINE)
    return {path: body.rstrip(b"\n") for path, body in zip(parts[1::2], parts[2::2])}


class TestPackagedDump(support.UnpackedPackage):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.photos = os.path.join(cls.tmp, "Fotos ü 写真")
        os.mkdir(cls.photos)
        cls.files = [support.make_photo(os.path.join(cls.photos, name)) for name in support.AWKWARD_NAMES]
        # A folder of names within the Basic Multilingual Plane, with a subfolder.
        cls.album = os.path.join(cls.tmp, "Album è 東京")
        os.makedirs(os.path.join(cls.album, "Nacht ß"))
        for name in ("Café crème.jpg", "東京 タワー.png", os.path.join("Nacht ß", "夜 kestrel.jpg")):
            support.make_photo(os.path.join(cls.album, name))
        # Photos for wildcards, in a folder named with a space and CJK letters.
        cls.patterns = os.path.join(cls.tmp, "Muster 東京 x")
        os.mkdir(cls.patterns)
        for name in ("a.jpg", "b.jpg", "cc.jpg", "d.png"):
            support.make_photo(os.path.join(cls.patterns, name))

    def dump(self, *arguments, top=None, cwd=None):
        return self.wine.run(os.path.join(top or self.top, "kestrova-dump.exe"), *arguments, cwd=cwd or self.unrelated)

    def assert_prints_as_on_linux(self, windows_arguments, linux_arguments, paths=None, status=0, in_order=True,
                                  error_paths=None):
        """kestrova-dump.exe with `windows_arguments` prints what the Linux one prints with
        `linux_arguments`, with the paths in its text as `paths` maps them (in its standard error
        as `error_paths` does, where given); the files' texts in the same order, or (for a folder,
        read in the order of each file system) in any."""
        result = self.dump(*windows_arguments)
        linux = support.host_dump(*linux_arguments, cwd=self.unrelated)
        self.assertEqual(linux.returncode, status, linux.stderr)
        self.assertEqual(result.returncode, status, result.stdout)
        self.assertNotIn(b"\r", result.stdout)
        self.assertEqual(result.stderr, support.without_file_system_lines(linux.stderr, error_paths or paths))
        texts = [support.without_file_system_lines(result.stdout),
                 support.without_file_system_lines(linux.stdout, paths)]
        if not in_order:
            texts = [by_header(text) for text in texts]
        self.assertEqual(*texts)
        return result

    def test_each_awkward_name_with_backslashes_and_forward_slashes(self):
        for file in self.files:
            for path in (support.windows_path(file), support.windows_path(file).replace("\\", "/")):
                with self.subTest(path):
                    result = self.assert_prints_as_on_linux([path], [file])
                    self.assertIn(f"System:FileName: {os.path.basename(file)}\n".encode(), result.stdout)
        self.assertEqual(os.listdir(self.unrelated), [])

    def test_several_files_a_folder_and_jobs(self):
        files = dict(zip(self.files, map(support.windows_path, self.files)))
        # The folder as Qt names it, with forward slashes, as ExifTool for Windows names the files in it.
        album = support.windows_path(self.album).replace("\\", "/")
        cases = {  # Windows' arguments, Linux's, the paths to map, whether in the order given
            "several files": ([*files.values()], [*files], files, True),
            "several files, two ExifTools": (["--jobs", "2", *files.values()], ["--jobs", "2", *files], files, True),
            "a folder": ([album], [self.album], {self.album: album}, False),
            "a folder and its subfolders": (["-r", album], ["-r", self.album], {self.album: album}, False),
            "a folder and its subfolders, two ExifTools": (["-r", "--jobs", "2", album],
                                                           ["-r", "--jobs", "2", self.album], {self.album: album},
                                                           False),
        }
        for case, (windows_arguments, linux_arguments, paths, in_order) in cases.items():
            with self.subTest(case):
                result = self.assert_prints_as_on_linux(windows_arguments, linux_arguments, paths, in_order=in_order)
                self.assertTrue(result.stdout.startswith(b"==> "))

    def test_a_folder_reached_again_is_read_once(self):
        """Folders are told apart by their file IDs: one reached again through links (the host's
        symbolic links, which Wine follows), or named again in another spelling, is read once."""
        top = os.path.join(self.tmp, "links ü")
        os.makedirs(os.path.join(top, "a"))
        os.makedirs(os.path.join(top, "b"))
        support.make_photo(os.path.join(top, "a", "x.jpg"))
        os.symlink("a", os.path.join(top, "link1"))
        os.symlink("../a", os.path.join(top, "b", "link2"))
        windows_top = support.windows_path(top)
        for arguments in (["-r", windows_top], [windows_top + "\\a", windows_top.replace("\\", "/") + "/A/"]):
            with self.subTest(arguments=arguments):
                result = self.dump(*arguments)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(len(by_header(result.stdout)), 1, result.stdout)

    def test_no_state_passes_between_files(self):
        """Photos and songs one after the other, and files whose tags are named as a Canon camera's
        after a Canon photo: ExifTool for Windows, kept running, reads each as a fresh one would,
        under the package's configuration, as the Linux program does."""
        folder = os.path.join(self.tmp, "Zustand ü")
        os.mkdir(folder)
        kinds = samples.make_state_samples(folder)
        files = []
        for number in range(4):
            for kind in ("canon.jpg", "song.aac", "custom-ns.xmp", "canon-names.json", "mono.aac", "song.wv"):
                files.append(os.path.join(folder, f"{number}-{kind}"))
                os.link(kinds[kind], files[-1])
        paths = {file: support.windows_path(file) for file in files}
        for jobs in ("1", "2"):
            with self.subTest(jobs=jobs):
                result = self.assert_prints_as_on_linux(["--jobs", jobs, *paths.values()], ["--jobs", jobs, *files],
                                                        paths)
                self.assertEqual(result.stdout.count(b"Channels: 2\n"), 4)
                self.assertNotIn(b"DriveMode", result.stdout.split(b"custom-ns.xmp <==")[-1])

    def test_missing_file_exits_with_1(self):
        missing = os.path.join(self.photos, "missing ü.jpg")
        # The error row holds ExifTool's message, which names the file with forward slashes; the
        # line on standard error names it first as it was typed.
        forward = support.windows_path(missing).replace("\\", "/")
        typed = {f"kestrova-dump: {missing}:": f"kestrova-dump: {support.windows_path(missing)}:", missing: forward}
        result = self.assert_prints_as_on_linux([support.windows_path(missing)], [missing], {missing: forward},
                                                status=1, error_paths=typed)
        self.assertIn("File not found - ".encode(), result.stdout)

    # cmd.exe and PowerShell hand a program '*' and '?' as they are; kestrova-dump expands them in
    # a name's last part as Windows matches them, each match a file of its own with its header.
    def test_wildcards_stand_for_the_files_they_match(self):
        folder = support.windows_path(self.patterns)
        cases = {  # the argument, where it runs, the folder part of each header, the names it matches
            "*.jpg": (folder + "\\*.jpg", self.unrelated, folder + "\\", ["a.jpg", "b.jpg", "cc.jpg"]),
            "?.jpg": (folder + "\\?.jpg", self.unrelated, folder + "\\", ["a.jpg", "b.jpg"]),
            "forward slashes": (folder.replace("\\", "/") + "/*g", self.unrelated, folder.replace("\\", "/") + "/",
                                ["a.jpg", "b.jpg", "cc.jpg", "d.png"]),
            "in the working folder": ("*.?pg", self.patterns, "", ["a.jpg", "b.jpg", "cc.jpg"]),
        }
        for case, (argument, cwd, shown_folder, names) in cases.items():
            with self.subTest(case):
                result = self.dump(argument, cwd=cwd)
                self.assertEqual((result.returncode, result.stderr), (0, b""), result.stdout)
                linux = support.host_dump(*(os.path.join(self.patterns, name) for name in names), cwd=self.unrelated)
                expected = by_header(support.without_file_system_lines(linux.stdout,
                                                                      {self.patterns + "/": shown_folder}))
                printed = by_header(support.without_file_system_lines(result.stdout))
                self.assertEqual(sorted(printed), sorted(f"{shown_folder}{name}".encode() for name in names))
                self.assertEqual(printed, expected)

    # The files of a folder, named or matched, are named with the separator its path was typed
    # with, never "t\\sub1/c.jpg".
    def test_names_in_a_folder_take_the_separator_typed(self):
        base = os.path.join(self.tmp, "Trenner ü")
        for name in ("sub1/c.jpg", "sub1/deeper/e.jpg", "sub2/d.jpg"):
            os.makedirs(os.path.dirname(os.path.join(base, "t", name)), exist_ok=True)
            support.make_photo(os.path.join(base, "t", name))
        top = support.windows_path(os.path.join(base, "t"))
        forward = top.replace("\\", "/")
        two, every = ["sub1/c.jpg", "sub2/d.jpg"], ["sub1/c.jpg", "sub1/deeper/e.jpg", "sub2/d.jpg"]

        def headers(folder, separator, files):
            """{each file's header: the file, below t}, its path after `folder` in `separator`s."""
            return {folder + name.replace("/", separator): name for name in files}

        cases = {  # the arguments, where they run, the headers they print
            "pattern, backslashes": ([r"t\sub*"], base, headers("t\\", "\\", two)),
            "pattern, forward slashes": (["t/sub*"], base, headers("t/", "/", two)),
            "pattern and -r, absolute": (["-r", top + r"\sub*"], base, headers(top + "\\", "\\", every)),
            "-r, backslashes": (["-r", top], base, headers(top + "\\", "\\", every)),
            "-r, forward slashes": (["-r", forward], base, headers(forward + "/", "/", every)),
            "-r, a bare name": (["-r", "t"], base, headers("t/", "/", every)),
            "ending in a backslash": ([top + "\\sub1\\"], base, {top + "\\sub1\\c.jpg": "sub1/c.jpg"}),
            "mixed, the last one typed": ([forward + "\\sub1"], base, {forward + "\\sub1\\c.jpg": "sub1/c.jpg"}),
            "a drive alone, its current folder": (["Z:"], os.path.join(base, "t", "sub1"), {"Z:c.jpg": "sub1/c.jpg"}),
        }
        for case, (arguments, cwd, shown) in cases.items():
            with self.subTest(case):
                result = self.dump(*arguments, cwd=cwd)
                self.assertEqual((result.returncode, result.stderr), (0, b""), result.stdout)
                linux_paths = [os.path.join(base, "t", name) for name in shown.values()]
                linux = support.without_file_system_lines(support.host_dump(*linux_paths, cwd=self.unrelated).stdout)
                # One file alone has no header on Linux.
                linux = by_header(linux) if len(linux_paths) > 1 else {linux_paths[0].encode(): linux.rstrip(b"\n")}
                expected = {header.encode(): linux[path.encode()] for header, path in zip(shown, linux_paths)}
                self.assertEqual(by_header(support.without_file_system_lines(result.stdout)), expected)

    def test_a_pattern_without_match_fails_its_name(self):
        pattern = support.windows_path(self.patterns) + "\\*.gif"
        no_match = f"==> {pattern} <==\n--- Failed to extract metadata: no file matches ---\n".encode()
        result = self.dump(pattern)
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (1, no_match, f"kestrova-dump: {pattern}: no file matches\n".encode()))
        photo = support.windows_path(os.path.join(self.patterns, "a.jpg"))
        result = self.dump(photo, pattern)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stdout.startswith(f"==> {photo} <==\n--- File ---\n".encode()), result.stdout)
        self.assertTrue(result.stdout.endswith(b"\n" + no_match), result.stdout)

    # A console shows bytes in its own code page (437 or 850, not UTF-8): "© Ana Müller" would
    # read "┬⌐ Ana M├╝ller". kestrova-dump writes it the console's letters, standard error too.
    def test_a_console_shows_every_letter(self):
        folder = os.path.join(self.tmp, "Konsole")
        os.makedirs(folder, exist_ok=True)
        photo = support.make_photo(os.path.join(folder, "Zoë 東京.jpg"))
        empty = os.path.join(folder, "© Ana Müller.jpg")  # ExifTool's Error, on standard error
        open(empty, "wb").close()
        arguments = [support.windows_path(photo), support.windows_path(empty)]
        through_pipe = self.dump(*arguments)
        self.assertEqual(through_pipe.returncode, 1)
        self.assertIn("Zoë Ångström".encode(), through_pipe.stdout)
        self.assertEqual(through_pipe.stderr,
                         f"kestrova-dump: {support.windows_path(empty)}: File is empty\n".encode())
        status, shown = self.wine.run_on_terminal(os.path.join(self.top, "kestrova-dump.exe"), *arguments,
                                                  cwd=self.unrelated)
        self.assertEqual(status, 1)
        self.assertEqual(support.without_file_system_lines(shown),
                         support.without_file_system_lines(through_pipe.stdout + through_pipe.stderr))

    # Windows reports a pipe whose reader has gone as ERROR_NO_DATA (under Wine
    # ERROR_PIPE_NOT_CONNECTED), not as EPIPE: still no fault of kestrova-dump's.
    def test_a_pipe_closed_by_its_reader_ends_the_run_quietly_with_3(self):
        photo = support.windows_path(os.path.join(self.patterns, "a.jpg"))
        with tempfile.TemporaryFile() as err:
            # Far more than a pipe holds: the reader goes while kestrova-dump still writes.
            dump = subprocess.Popen(["wine", os.path.join(self.top, "kestrova-dump.exe"), *[photo] * 60],
                                    cwd=self.unrelated, env=self.wine.env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=err)
            first_line = dump.stdout.readline()
            dump.stdout.close()
            dump.wait(timeout=300)
            err.seek(0)
            self.assertEqual((first_line, dump.returncode, err.read()), (f"==> {photo} <==\n".encode(), 3, b""))

    # ExifTool for Windows' launcher looks for its exiftool_files through the ANSI code page and
    # stops with "Could not find ...\\exiftool_files\\perl5*.dll" when its folder's name holds
    # letters outside it; kestrova-dump would have to start it by a name that the code page holds.
    @unittest.expectedFailure
    def test_package_in_a_folder_named_outside_the_ansi_code_page(self):
        top = support.unpack_zip(os.path.join(self.tmp, "程序 Програми"))
        result = self.dump(support.windows_path(self.files[0]), top=top)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertIn(f"System:FileName: {os.path.basename(self.files[0])}\n".encode(), result.stdout)

    # ExifTool for Windows would list this name by its 8.3 short name; kestrova-dump lists the
    # folder itself.
    def test_folder_with_a_name_outside_the_basic_multilingual_plane(self):
        folder = os.path.join(self.tmp, "Astral ü")
        os.mkdir(folder)
        photo = support.make_photo(os.path.join(folder, ASTRAL_NAME))
        result = self.dump(support.windows_path(folder))
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertTrue(result.stdout.startswith(f"==> {support.windows_path(folder)}\\{ASTRAL_NAME} <==\n".encode()))
        self.assertIn(f"System:FileName: {ASTRAL_NAME}\n".encode(), result.stdout)
        linux = support.host_dump(photo, cwd=self.unrelated)
        self.assertEqual(support.without_file_system_lines(result.stdout.split(b"\n", 1)[1]),
                         support.without_file_system_lines(linux.stdout))


if __name__ == "__main__":
    support.main()
