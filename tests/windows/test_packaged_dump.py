"""kestrova-dump.exe of the unpacked .zip under Wine: a packaged run wherever the package lies and
whatever folder it is started from. It runs the ExifTool of the package's bin\\windows, hands it
every file name whole, however written, and prints exactly the bytes of the Linux program."""

import os
import tempfile
import unittest

import windows_support as support


class TestPackagedDump(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        # The folder's name holds a space and letters outside any one code page.
        cls.top = support.unpack_zip(os.path.join(cls.tmp.name, "Programme Ünïcødé 程序"))
        cls.exiftool_dir = support.install_stand_in(os.path.join(cls.top, "bin", "windows"))
        cls.unrelated = os.path.join(cls.tmp.name, "unrelated")
        os.mkdir(cls.unrelated)
        photos = os.path.join(cls.tmp.name, "Fotos ü 写真")
        os.mkdir(photos)
        cls.files = []
        for name in support.AWKWARD_NAMES:
            cls.files.append(os.path.join(photos, name))
            open(cls.files[-1], "wb").close()
        cls.expected = support.host_dump_output(cls.tmp.name)
        cls.wine = support.Wine()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.tmp.cleanup()

    def dump(self, *files):
        return self.wine.run(os.path.join(self.top, "kestrova-dump.exe"), *map(support.windows_path, files),
                             cwd=self.unrelated)

    def assert_received_whole(self, files):
        arguments = support.received_arguments(self.exiftool_dir)
        for file in files:
            path = support.windows_path(file)
            self.assertIn(path, arguments)
            # No argument holds a piece of it: it arrived as one.
            self.assertEqual({a for a in arguments if os.path.basename(file) in a}, {path})

    def test_each_awkward_name_arrives_whole_and_prints_as_on_linux(self):
        for file in self.files:
            with self.subTest(os.path.basename(file)):
                result = self.dump(file)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertNotIn(b"\r", result.stdout)
                self.assertEqual(result.stdout, self.expected)
        self.assert_received_whole(self.files)
        self.assertEqual(os.listdir(self.unrelated), [])

    def test_several_files_in_one_run(self):
        result = self.dump(*self.files)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        # Each file's text under a header naming it as given, one empty line between two.
        self.assertEqual(result.stdout, b"\n".join(f"==> {support.windows_path(file)} <==\n".encode() + self.expected
                                                   for file in self.files))
        self.assert_received_whole(self.files)


if __name__ == "__main__":
    support.main()
