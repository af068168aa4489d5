"""kestrova-dump.exe of the build tree under Wine: a development run. It runs bin\\windows\\exiftool.exe
under its working folder when there is one, else the exiftool.exe found on the search path, and
without either it prints the error row."""

import os
import tempfile
import unittest

import windows_support as support


class TestDevelopmentRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.dump = os.path.join(support.ARGS.build_dir, "kestrova-dump.exe")
        cls.photo = os.path.join(cls.tmp.name, support.AWKWARD_NAMES[0])
        open(cls.photo, "wb").close()
        cls.expected = support.host_dump_output(cls.tmp.name)
        cls.wine = support.Wine()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.tmp.cleanup()

    def folder(self, name):
        path = os.path.join(self.tmp.name, name)
        os.makedirs(path)
        return path

    def test_exiftool_under_the_working_folder_comes_before_the_search_path(self):
        work = self.folder("work ö")
        relative = support.install_stand_in(os.path.join(work, "bin", "windows"))
        on_path = support.install_stand_in(self.folder("on path"))
        result = self.wine.run(self.dump, support.windows_path(self.photo), cwd=work, search_path=[on_path])
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, self.expected, b""))
        self.assertIn(support.windows_path(self.photo), support.received_arguments(relative))
        self.assertEqual(support.received_commands(on_path), [])

    def test_elsewhere_the_exiftool_on_the_search_path(self):
        on_path = support.install_stand_in(self.folder("search path ü"))
        result = self.wine.run(self.dump, support.windows_path(self.photo), cwd=self.folder("elsewhere"),
                               search_path=[on_path])
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, self.expected, b""))
        self.assertIn(support.windows_path(self.photo), support.received_arguments(on_path))

    def test_without_exiftool_the_error_row(self):
        result = self.wine.run(self.dump, support.windows_path(self.photo), cwd=self.folder("nowhere"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"--- Failed to extract metadata: could not start 'exiftool.exe': "
                                        b"no such program on the search path (PATH) ---\n")


if __name__ == "__main__":
    support.main()
