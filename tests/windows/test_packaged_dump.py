"""kestrova-dump.exe of the unpacked .zip under Wine, with the ExifTool for Windows that the package
carries: a packaged run wherever the package lies and whatever folder it is started from. Every
file name reaches ExifTool whole, however written, and the text is the Linux program's with the
Perl ExifTool of the same version, but for the lines that name the file system."""

import os
import re
import tempfile
import unittest

import windows_support as support

# A name outside the Basic Multilingual Plane, which ExifTool for Windows lists in a folder by its
# 8.3 short name.
ASTRAL_NAME = "写真 Ünï 🦅.jpg"


def by_header(text):
    """kestrova-dump's text for several files as {the path in a file's header: that file's text}."""
    parts = re.split(rb"^==> (.*) <==\n", text, flags=re.MULTILINE)
    return {path: body.rstrip(b"\n") for path, body in zip(parts[1::2], parts[2::2])}


class TestPackagedDump(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        tmp = tempfile.TemporaryDirectory()
        cls.addClassCleanup(tmp.cleanup)
        cls.tmp = tmp.name
        cls.top = support.unpack_zip(os.path.join(cls.tmp, support.PACKAGE_FOLDER))
        cls.unrelated = os.path.join(cls.tmp, "unrelated")
        os.mkdir(cls.unrelated)
        cls.photos = os.path.join(cls.tmp, "Fotos ü 写真")
        os.mkdir(cls.photos)
        cls.files = [support.make_photo(os.path.join(cls.photos, name)) for name in support.AWKWARD_NAMES]
        # A folder of names within the Basic Multilingual Plane, with a subfolder.
        cls.album = os.path.join(cls.tmp, "Album è 東京")
        os.makedirs(os.path.join(cls.album, "Nacht ß"))
        for name in ("Café crème.jpg", "東京 タワー.png", os.path.join("Nacht ß", "夜 kestrel.jpg")):
            support.make_photo(os.path.join(cls.album, name))
        cls.wine = support.Wine()
        cls.addClassCleanup(cls.wine.close)

    def dump(self, *arguments, top=None):
        return self.wine.run(os.path.join(top or self.top, "kestrova-dump.exe"), *arguments, cwd=self.unrelated)

    def assert_prints_as_on_linux(self, windows_arguments, linux_arguments, paths=None, status=0, in_order=True):
        """kestrova-dump.exe with `windows_arguments` prints what the Linux one prints with
        `linux_arguments`, with the paths in its text as `paths` maps them; the files' texts in
        the same order, or (for a folder, read in the order of each file system) in any."""
        result = self.dump(*windows_arguments)
        linux = support.host_dump(*linux_arguments, cwd=self.unrelated)
        self.assertEqual(linux.returncode, status, linux.stderr)
        self.assertEqual(result.returncode, status, result.stdout)
        self.assertNotIn(b"\r", result.stdout)
        self.assertEqual(result.stderr, support.without_file_system_lines(linux.stderr, paths))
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

    def test_missing_file_exits_with_1(self):
        missing = os.path.join(self.photos, "missing ü.jpg")
        # The error row holds ExifTool's message, which names the file with forward slashes.
        result = self.assert_prints_as_on_linux([support.windows_path(missing)], [missing],
                                                {missing: support.windows_path(missing).replace("\\", "/")}, status=1)
        self.assertIn("File not found - ".encode(), result.stdout)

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
        self.assertTrue(result.stdout.startswith(f"==> {support.windows_path(folder)}/{ASTRAL_NAME} <==\n".encode()))
        self.assertIn(f"System:FileName: {ASTRAL_NAME}\n".encode(), result.stdout)
        linux = support.host_dump(photo, cwd=self.unrelated)
        self.assertEqual(support.without_file_system_lines(result.stdout.split(b"\n", 1)[1]),
                         support.without_file_system_lines(linux.stdout))


if __name__ == "__main__":
    support.main()
