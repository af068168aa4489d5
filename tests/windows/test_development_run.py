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
        cls.photo = support.make_photo(os.path.join(cls.tmp.name, support.AWKWARD_NAMES[0]))
        cls.expected = support.without_file_system_lines(support.host_dump(cls.photo, cwd=cls.tmp.name).stdout)
        cls.wine = support.Wine()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.tmp.cleanup()

    def folder(self, name):
        path = os.path.join(self.tmp.name, name)
        os.makedirs(path)
        return path

    def assert_metadata_printed(self, result):
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(support.without_file_system_lines(result.stdout), self.expected)

    def test_exiftool_under_the_working_folder_comes_before_the_search_path(self):
        work = self.folder("work ö")
        support.install_exiftool(os.path.join(work, "bin", "windows"))
        # On the search path, an exiftool.exe that cannot run: taken, it would fail the run.
        decoy = self.folder("on path")
        with open(os.path.join(decoy, "exiftool.exe"), "w") as f:
            f.write("not a program")
        result = self.wine.run(self.dump, support.windows_path(self.photo), cwd=work, search_path=[decoy])
        self.assert_metadata_printed(result)

    def test_elsewhere_the_exiftool_on_the_search_path(self):
        on_path = support.install_exiftool(self.folder("search path ü"))
        result = self.wine.run(self.dump, support.windows_path(self.photo), cwd=self.folder("elsewhere"),
                               search_path=[on_path])
        self.assert_metadata_printed(result)

    def test_without_exiftool_the_error_row(self):
        result = self.wine.run(self.dump, support.windows_path(self.photo), cwd=self.folder("nowhere"))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"--- Failed to extract metadata: could not start 'exiftool.exe': "
                                        b"no such program on the search path (PATH) ---\n")


if __name__ == "__main__":
    support.main()
