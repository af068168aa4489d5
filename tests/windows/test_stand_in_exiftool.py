"""The Windows stand-in ExifTool itself (stand_in_exiftool_windows.cpp), in both ways Kestrova talks
to ExifTool, so that the other tests can trust what it notes and answers."""

import os
import tempfile
import unittest

import windows_support as support


class TestStandInExifTool(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.wine = support.Wine()
        with open(support.CANNED_REPLY, "rb") as f:
            cls.reply = f.read()

    @classmethod
    def tearDownClass(cls):
        cls.wine.close()
        cls.tmp.cleanup()

    def run_stand_in(self, folder, *command_line, input):
        support.install_stand_in(os.path.join(self.tmp.name, folder))
        return self.wine.run(os.path.join(self.tmp.name, folder, "exiftool.exe"), *command_line, cwd=self.tmp.name,
                             input=input)

    def arguments(self, folder):
        return [command["arguments"] for command in support.received_commands(os.path.join(self.tmp.name, folder))]

    def test_argument_file_to_its_end_is_one_command(self):
        # As ExifTool reads an argument file: blanks before an argument, empty lines and comments go.
        result = self.run_stand_in("one ü", "-@", "-",
                                   input="-charset\nfilename=utf8\n  -j\n\n# a comment\nC:\\Fotos\\Café 東京.jpg"
                                   .encode("utf-8"))
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, self.reply, b""))
        self.assertEqual(self.arguments("one ü"), [["-charset", "filename=utf8", "-j", "C:\\Fotos\\Café 東京.jpg"]])
        self.assertEqual(support.received_commands(os.path.join(self.tmp.name, "one ü"))[0]["command_line"],
                         ["-@", "-"])
        version = self.run_stand_in("version", "-@", "-", input=b"-ver\n")
        self.assertEqual((version.returncode, version.stdout), (0, b"12.57\n"))

    def test_stay_open_answers_each_command_until_told_to_stop(self):
        result = self.run_stand_in("stay open", "-stay_open", "True", "-@", "-",
                                   input=b"-j\nA.jpg\n-echo4\n{done ${status}}\n-execute12\n-ver\n-execute\n"
                                         b"-stay_open\nFalse\n-j\nnever.jpg\n-execute\n")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, self.reply + b"{ready12}\n12.57\n{ready}\n")
        self.assertEqual(result.stderr, b"{done 0}\n")
        self.assertEqual(self.arguments("stay open"), [["-j", "A.jpg", "-echo4", "{done ${status}}"], ["-ver"]])


if __name__ == "__main__":
    support.main()
