"""kestrova-dump end to end with the real ExifTool on sample files made here, and with a stand-in
ExifTool for faults."""

import csv
import io
import os
import plistlib
import pty
import re
import resource
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import tty
import unittest

import samples

DUMP = None
STAND_IN = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support",
                        "stand_in_exiftool_posix.sh")
# The stand-in's answer, by the file's name: "crash" kills it, "hang" never answers, "wait" answers
# once the file "go" lies beside the stand-in, "missing" gives only an error message, "noisy" a
# warning before its reply; the other files are JPEGs.
FAULTS = r"""answer() {
    for path; do :; done
    case ${path##*/} in
    *crash*) kill -9 $$ ;;
    *hang*) sleep 3600 ;;
    *wait*) while [ ! -e "$(dirname "$0")/go" ]; do sleep 0.05; done ;;
    *missing*) echo "Error: File not found - $path" >&2; status=1; return 1 ;;
    *noisy*) echo 'Warning: noisy' >&2 ;;
    esac
    printf '[{"SourceFile":"%s","File:FileType":"JPEG"}]\n' "$path"
}"""


def dump(*arguments, cwd=None, env=None):
    result = subprocess.run([DUMP, *arguments], capture_output=True, cwd=cwd, env=env, timeout=60)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def on_terminal(*arguments, env=None, output_too=False, while_running=None):
    """Runs kestrova-dump with standard error on a pseudo-terminal, and standard output on it too
    with `output_too`, else in a file; `while_running(written, process)` is called each time more
    bytes reach the terminal. Returns the exit status, the output, what reached the terminal and
    how many seconds the run took."""
    master, slave = pty.openpty()
    with tempfile.TemporaryFile() as out:
        start = time.monotonic()
        process = subprocess.Popen([DUMP, *arguments], stdout=slave if output_too else out, stderr=slave, env=env,
                                   preexec_fn=default_signals)
        os.close(slave)
        written = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # every writer has gone
                break
            if not chunk:
                break
            written += chunk
            if while_running:
                while_running(written.decode("utf-8", "replace"), process)
        status = process.wait(timeout=60)
        seconds = time.monotonic() - start
        os.close(master)
        out.seek(0)
        return status, out.read().decode("utf-8"), written.decode("utf-8"), seconds


def screen(written):
    """The lines a terminal shows after `written`, each without the blanks at its end, as far as
    carriage returns and line feeds move the cursor."""
    lines, row, column = [[]], 0, 0
    for character in written:
        if character == "\r":
            column = 0
        elif character == "\n":
            row += 1
            lines += [[]] if row == len(lines) else []
        else:
            line = lines[row]
            line += [" "] * (column + 1 - len(line))
            line[column] = character
            column += 1
    shown = ["".join(line).rstrip(" ") for line in lines]
    return shown[:-1] if shown[-1] == "" else shown


PROGRESS = re.compile(r"\d[\d,]* of \d[\d,]* files?(, \d[\d,]* failed)?")


def headers(text):
    """The paths of the "==> PATH <==" lines, in order."""
    return [line[4:-4] for line in text.split("\n") if line.startswith("==> ") and line.endswith(" <==")]


def by_header(text):
    """kestrova-dump's text for several files as {the path in a file's header: that file's text}."""
    parts = re.split(r"^==> (.*) <==\n", text, flags=re.MULTILINE)
    return {path: body.removesuffix("\n\n") + ("\n" if body.endswith("\n\n") else "")
            for path, body in zip(parts[1::2], parts[2::2])}


def exiftool_listing(*arguments):
    """The files ExifTool itself reads for `arguments` (folders among them), in its order."""
    result = subprocess.run(["exiftool", "-q", "-q", "-fast4", "-csv", "-SourceFile", *arguments],
                            capture_output=True, check=False, timeout=60)
    return [row[0] for row in csv.reader(io.StringIO(result.stdout.decode("utf-8")))][1:]


def runs_stand_in(pid):
    """Whether the process `pid` is the stand-in itself, not a wrapper script that ran it."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
            arguments = cmdline.read().split(b"\0")
    except OSError:
        return False
    return len(arguments) > 1 and os.path.basename(arguments[1]) == b"stand-in"


def write_script(path, text):
    with open(path, "w", encoding="utf-8") as script:
        script.write(text)
    os.chmod(path, 0o755)


def stand_in_on_path(test, wrapper_body='exec "$stand_in" "$@"'):
    """An environment whose `exiftool` is a shell script that runs the stay-open stand-in
    ($stand_in, answering as FAULTS says; each start appends its process id to the file `pids`)
    with `wrapper_body`, and the script's folder."""
    folder = tempfile.TemporaryDirectory()
    test.addCleanup(folder.cleanup)
    stand_in = os.path.join(folder.name, "stand-in")
    write_script(stand_in, f'#!/bin/sh\necho $$ >> "$(dirname "$0")/pids"\n{FAULTS}\n. {shlex.quote(STAND_IN)}\n')
    write_script(os.path.join(folder.name, "exiftool"),
                 f"#!/bin/sh\nstand_in={shlex.quote(stand_in)}\n{wrapper_body}\n")
    return dict(os.environ, PATH=folder.name + ":" + os.environ["PATH"]), folder.name


def unprivileged(test):
    """How to run kestrova-dump as a user whom permissions bind, and a folder for its files that
    the user can enter. As root: `nobody`, with copies of kestrova-dump and of the ExifTool on PATH
    in a folder anyone can enter, since the clone may lie where nobody cannot. Otherwise: as is."""
    folder = tempfile.mkdtemp()
    test.addCleanup(shutil.rmtree, folder)
    if os.geteuid() != 0:
        return [DUMP], dict(os.environ), folder
    os.chmod(folder, 0o755)
    programs = os.path.join(folder, "bin")
    os.makedirs(programs)
    shutil.copy2(DUMP, programs)
    exiftool = shutil.which("exiftool")
    shutil.copy2(exiftool, programs)
    # The Perl ExifTool takes its modules from the lib folder beside it when there is one.
    if os.path.isdir(os.path.join(os.path.dirname(exiftool), "lib")):
        shutil.copytree(os.path.join(os.path.dirname(exiftool), "lib"), os.path.join(programs, "lib"))
    for root, folders, _ in os.walk(programs):
        for name in folders:
            os.chmod(os.path.join(root, name), 0o755)
    files = os.path.join(folder, "files")
    os.makedirs(files)
    os.chmod(files, 0o777)
    command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", os.path.join(programs, "kestrova-dump")]
    return command, dict(os.environ, PATH=programs + ":/usr/bin:/bin"), files


def blocks(text):
    """The clipboard text as {heading: [lines]} and the headings in order."""
    order, content = [], {}
    for block in text.split("\n\n"):
        lines = block.rstrip("\n").split("\n")
        heading = lines[0].removeprefix("--- ").removesuffix(" ---")
        order.append(heading)
        content[heading] = lines[1:]
    return order, content


# The tags that differ between any two files, as namespace and tag.
FILE_SYSTEM_TAGS = {("File", f"System:{name}") for name in (
    "FileName", "Directory", "FileModifyDate", "FileAccessDate", "FileInodeChangeDate", "FilePermissions")} \
    | {("General", "SourceFile")}


def comparison(this_text, other_text, other_name, all_tags=False):
    """The text of --compare, made here from the two files' own texts (in which no value may span
    lines)."""
    def tags(text):
        order, content = blocks(text)
        return order, {ns: dict(line.split(": ", 1) for line in lines) for ns, lines in content.items()}

    this_order, this = tags(this_text)
    other_order, other = tags(other_text)
    counts, shown = [0, 0, 0], []
    for ns in sorted(dict.fromkeys(this_order + other_order), key=sort_key):
        mine, theirs, lines = this.get(ns, {}), other.get(ns, {}), []
        for tag in sorted(mine.keys() | theirs.keys(), key=str.encode):
            value, other_value = mine.get(tag), theirs.get(tag)
            if value == other_value:
                lines += [f"  {tag}: {value}"] if all_tags else []
                continue
            file_system = (ns, tag) in FILE_SYSTEM_TAGS
            if not file_system:
                counts[0 if None not in (value, other_value) else 1 if other_value is None else 2] += 1
            if all_tags or not file_system:
                lines += [f"< {tag}: {value}"] if value is not None else []
                lines += [f"> {tag}: {other_value}"] if other_value is not None else []
        if lines:
            shown.append("\n".join([f"--- {ns} ---", *lines]) + "\n\n")
    return (f"Compared with {other_name}: {counts[0]} different, {counts[1]} only in this file, {counts[2]} only in "
            "the other file\n\n" + "".join(shown))


def alive(pid):
    """Whether the process runs (a zombie does not)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="utf-8", errors="replace") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def descendants(pid):
    """The running processes below `pid`."""
    parents = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if fields[0] != "Z":
            parents.setdefault(int(fields[1]), []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        children = parents.get(queue.pop(), [])
        found += children
        queue += children
    return found


def default_signals():
    """In the child: the termination signals as a terminal delivers them, even when this test
    runs in a background job, which ignores SIGINT."""
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


def wait_until(condition, seconds=10):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def sort_key(ns):
    lower = ns.lower()
    if lower.startswith("file"):
        return (0, lower)
    if any(word in lower for word in ("gps", "location", "latitude", "longitude")):
        return (1, lower)
    return (2, lower)


class TestDump(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.paths = samples.make_samples(cls.tmp.name)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def test_photo(self):
        status, out, err = dump(self.paths["photo.jpg"])
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.endswith("\n") and not out.endswith("\n\n"))
        order, content = blocks(out)
        self.assertEqual(order[0], "File")
        self.assertEqual(order, sorted(order, key=sort_key))
        self.assertNotIn("ExifTool", order)
        self.assertIn(f"IFD0:Artist: {samples.ARTIST}", content["EXIF"])
        self.assertIn("GPS:GPSLatitudeRef: North", content["EXIF"])
        self.assertIn("XMP-dc:Subject: ['kestrel', 'meadow']", content["XMP"])
        self.assertIn(f"XMP-dc:Title: {samples.TITLE}", content["XMP"])
        self.assertIn("XMP-dc:Description: " + samples.LONG_DESCRIPTION[:200] + " ... [truncated]", content["XMP"])
        self.assertIn(f"SourceFile: {self.paths['photo.jpg']}", content["General"])
        for lines in content.values():
            self.assertEqual(lines, sorted(lines, key=lambda line: line.split(": ", 1)[0].encode()))

    def test_find(self):
        """--find prints the rows the viewer's find bar shows: the tags with every word in their key or
        value, in any letter case, under their groups; a status row always. The headers and the exit
        status are those of the run without it."""
        photo, image, empty = self.paths["photo.jpg"], self.paths["image.png"], self.paths["empty.dat"]
        order, content = blocks(dump(photo)[1])

        def found(text):
            words = [word.lower() for word in text.split()]
            shown = []
            for namespace in order:
                lines = [line for line in content[namespace] if all(
                    word in f"{namespace}:{line.split(': ', 1)[0]}".lower() or word in line.split(": ", 1)[1].lower()
                    for word in words)]
                if lines:
                    shown.append("\n".join([f"--- {namespace} ---", *lines]) + "\n")
            return "\n".join(shown)

        for text in ("gps", "KESTREL meadow", "exif:gps:gpslatitude", "2.8", ""):
            with self.subTest(text):
                self.assertEqual(dump("--find", text, photo), (0, found(text), ""))
        self.assertIn("GPS:GPSLatitude", found("gps"))
        self.assertEqual(dump("--find=nowhere-at-all", photo), (0, "", ""))
        # Every file keeps its header; a file none of whose tags match prints nothing after it, one
        # that could not be read its failure text.
        status, out, _ = dump("--find", "nowhere-at-all", photo, image, empty)
        self.assertEqual((status, out), (1, f"==> {photo} <==\n\n==> {image} <==\n\n==> {empty} <==\n"
                                            "--- Failed to extract metadata: File is empty ---\n"))
        status, out, _ = dump("-q", "--find", "filetype", image, photo)
        self.assertEqual((status, out), (0, "--- File ---\nFileType: PNG\nFileTypeExtension: png\n"
                                            "--- File ---\nFileType: JPEG\nFileTypeExtension: jpg\n"))

    def test_compare(self):
        """--compare: a photo, a copy of it, and a copy with a changed and a removed tag, made with
        ExifTool; the text and the exit statuses 0, 1 and 2, one file alone and several."""
        photo, missing = self.paths["photo.jpg"], self.paths["missing.jpg"]
        folder = os.path.join(self.tmp.name, "compared")
        os.makedirs(folder)
        same, edited = os.path.join(folder, "same.jpg"), os.path.join(folder, "edited.jpg")
        shutil.copy(photo, same)
        subprocess.run(["exiftool", "-q", "-q", "-o", edited, "-Model=KV-2", "-Artist=", photo], check=True)
        for path in (same, edited):
            samples.settle_access_time(path)
        alone = {path: dump(path)[1] for path in (photo, same, edited)}
        nothing = f"Compared with {photo}: 0 different, 0 only in this file, 0 only in the other file\n\n"
        self.assertEqual(dump("--compare", photo, same), (0, nothing, ""))
        self.assertEqual(comparison(alone[same], alone[photo], photo), nothing)

        status, out, err = dump("--compare", photo, edited)
        self.assertEqual((status, out, err), (1, comparison(alone[edited], alone[photo], photo), ""))
        self.assertIn(" only in this file, 1 only in the other file\n\n", out)
        self.assertIn("\n< IFD0:Model: KV-2\n> IFD0:Model: KV-1\n", out)
        self.assertIn(f"\n> IFD0:Artist: {samples.ARTIST}\n", out)
        self.assertEqual(dump("--all", f"--compare={photo}", edited),
                         (1, comparison(alone[edited], alone[photo], photo, all_tags=True), ""))
        # --find: the tags it finds, under the counts of all.
        counts = comparison(alone[photo], alone[edited], edited).split("\n", 1)[0]
        self.assertEqual(dump("--compare", edited, "--find", "model", photo),
                         (1, f"{counts}\n\n--- EXIF ---\n< IFD0:Model: KV-1\n> IFD0:Model: KV-2\n\n", ""))

        # Several files, one of them missing: each in its place, one empty line between two.
        failure = dump(missing)[1]
        for jobs in ("1", "2"):
            with self.subTest(jobs=jobs):
                status, out, err = dump("--jobs", jobs, "--compare", photo, same, edited, missing, photo)
                self.assertEqual(status, 2)
                self.assertEqual(out, f"==> {same} <==\n{nothing}==> {edited} <==\n"
                                      f"{comparison(alone[edited], alone[photo], photo)}==> {missing} <==\n{failure}\n"
                                      f"==> {photo} <==\n{nothing}")
                self.assertEqual(err, f"kestrova-dump: {missing}: {failure[32:-5]}\n")
        status, out, err = dump("--compare", missing, photo, edited)
        self.assertEqual((status, out, err), (2, f"==> {missing} <==\n{failure}",
                                              f"kestrova-dump: {missing}: {failure[32:-5]}\n"))

    def test_no_state_passes_between_files(self):
        """Each file's text is what ExifTool gives for it alone, whatever the same ExifTool read before
        it: every kind of sample after every kind, through one ExifTool (files sharing its commands),
        in the order named."""
        folder = os.path.join(self.tmp.name, "every pair")
        os.makedirs(folder)
        kinds = {**samples.make_state_samples(folder), **{name: self.paths[name] for name in
                                                         ("photo.jpg", "image.png", "clip.mp4")}}
        files = []
        for first in kinds:
            for second in kinds:
                for kind in (first, second):
                    files.append((kind, os.path.join(folder, f"{len(files):04}-{kind}")))
                    os.link(kinds[kind], files[-1][1])
        alone = {}
        for kind, path in files:  # once every link is made, which changes the files' inode dates
            alone.setdefault(kind, (path, dump(path)[1]))
        status, out, _ = dump("--jobs", "1", *(path for _, path in files))
        texts = by_header(out)
        self.assertEqual(list(texts), [path for _, path in files])
        for kind, path in files:
            first_path, first_text = alone[kind]
            self.assertEqual(texts[path], first_text.replace(os.path.basename(first_path), os.path.basename(path)),
                             os.path.basename(path))
        self.assertEqual(status, 0 if "Unknown file type" not in out else 1)  # ExifTool 12 knows no AAC

    def test_no_state_passes_between_photos_and_songs(self):
        """A folder of Canon photos and AAC songs, one after the other: each song's text is what
        ExifTool gives for it alone, with any number of ExifTools."""
        folder = os.path.join(self.tmp.name, "photos and songs")
        os.makedirs(folder)
        os.makedirs(os.path.join(self.tmp.name, "kinds of state"))
        kinds = samples.make_state_samples(os.path.join(self.tmp.name, "kinds of state"))
        for number in range(30):
            for kind in ("canon.jpg", "song.aac"):
                os.link(kinds[kind], os.path.join(folder, f"{number:02}-{kind}"))
        alone = {kind: dump(os.path.join(folder, f"00-{kind}"))[1] for kind in ("canon.jpg", "song.aac")}
        # ExifTool 12 knows no AAC, and leaves the songs out of a folder.
        songs_read = "--- AAC ---" in alone["song.aac"]
        self.assertIn("Channels: 2\n" if songs_read else "Unknown file type", alone["song.aac"])
        for jobs in ([], ["--jobs", "1"], ["--jobs", "2"], ["--jobs", "4"]):
            with self.subTest(jobs=jobs):
                status, out, err = dump(*jobs, folder)
                self.assertEqual((status, err), (0, ""))
                texts = by_header(out)
                self.assertEqual(len(texts), 60 if songs_read else 30)
                for path, text in texts.items():
                    name = os.path.basename(path)
                    self.assertEqual(text, alone[name[3:]].replace("00-" + name[3:], name), name)

    def test_a_file_that_becomes_a_folder(self):
        """A file replaced by a folder of photos before ExifTool reads it fails, saying so, rather
        than printing a photo of the folder under its name; alone, and among others in ExifTools
        kept running. A wrapper first on PATH makes the folder once it sees the file's name on its
        way to the real ExifTool."""
        swap = os.path.join(self.tmp.name, "swap")
        os.makedirs(swap)
        files = [os.path.join(swap, f"f{number:02}.jpg") for number in range(1, 21)]
        target = files[14]
        wrapper = tempfile.mkdtemp(dir=self.tmp.name)
        write_script(os.path.join(wrapper, "exiftool"), f"""#!/bin/sh
while IFS= read -r line; do
    if [ "$line" = {shlex.quote(target)} ] && [ ! -d "$line" ]; then
        rm "$line" && mkdir "$line" && cp {shlex.quote(self.paths["photo.jpg"])} "$line/inner.jpg"
    fi
    printf '%s\\n' "$line"
done | exec {shlex.quote(shutil.which("exiftool"))} "$@"
""")
        env = dict(os.environ, PATH=wrapper + os.pathsep + os.environ["PATH"])
        reason = "it changed while it was read: ExifTool read a folder"
        for arguments in ([target], ["--jobs", "1", swap], [swap]):
            with self.subTest(arguments=arguments):
                for path in files:
                    if os.path.isdir(path):
                        shutil.rmtree(path)
                    if not os.path.exists(path):
                        os.link(self.paths["photo.jpg"], path)
                status, out, err = dump(*arguments, env=env)
                self.assertTrue(os.path.isdir(target))
                self.assertEqual((status, err), (1, f"kestrova-dump: {target}: {reason}\n"))
                self.assertNotIn("inner.jpg", out)
                failure = f"--- Failed to extract metadata: {reason} ---\n"
                if arguments == [target]:
                    self.assertEqual(out, failure)
                else:
                    texts = by_header(out)
                    self.assertEqual(sorted(texts), files)
                    self.assertEqual(texts.pop(target), failure)
                    for path, text in texts.items():
                        self.assertIn(f"System:FileName: {os.path.basename(path)}\n", text)

    def test_whole_values_ids_and_raw_values(self):
        """--whole prints every value whole, --ids each tag's ID, --raw each raw value on a line of its
        own; otherwise the text, headers and exit status stay those of the run without them, and
        they combine with --find and --compare."""
        photo = samples.make_caption_photo(os.path.join(self.tmp.name, "caption.jpg"))
        empty = self.paths["empty.dat"]
        self.assertEqual(len(samples.CAPTION), 419)
        status, plain, err = dump(photo, empty)
        self.assertEqual((status, err), (1, f"kestrova-dump: {empty}: File is empty\n"))
        cut = f"XMP-dc:Description: {samples.CAPTION[:200]} ... [truncated]\n"
        self.assertIn(cut, plain)

        status, whole, err = dump("--whole", photo, empty)
        self.assertEqual((status, err), (1, f"kestrova-dump: {empty}: File is empty\n"))
        self.assertEqual(whole, plain.replace(cut, f"XMP-dc:Description: {samples.CAPTION}\n"))

        status, detailed, err = dump("--ids", "--raw", photo, empty)
        self.assertEqual((status, err), (1, f"kestrova-dump: {empty}: File is empty\n"))
        self.assertIn("\nIFD0:Orientation [0x0112]: Rotate 90 CW\nIFD0:Orientation#: 6\n", detailed)
        self.assertRegex(detailed, "\nGPSPosition \\[[^]]+\\]: 43 deg 47' 8.14\" N, 11 deg 14' 4.63\" E\n"
                         f"GPSPosition#: {samples.POSITION}\n")
        self.assertIn(f"\nSourceFile: {photo}\n", detailed)  # no ID of its own
        # Without the IDs and the raw values' lines, the plain text.
        without = re.sub(r"^([^\n]*?) \[[^\]\n]*\]: ", r"\1: ", detailed, flags=re.MULTILINE)
        without = re.sub(r"^[^\n:]*(:[^\n:]*)*#: [^\n]*\n", "", without, flags=re.MULTILINE)
        self.assertEqual(without, plain)
        for view in ("--ids", "--raw"):
            with self.subTest(view):
                status, out, _ = dump(view, photo, empty)
                self.assertEqual(status, 1)
                self.assertEqual("0x0112" in out, view == "--ids")
                self.assertEqual(samples.POSITION in out, view == "--raw")

        # The find rule looks at the whole value; the row is shown as it is otherwise.
        xmp = f"--- XMP ---\n{cut}"
        self.assertEqual(dump("--find", "kandahar", photo), (0, xmp, ""))
        self.assertEqual(dump("--find=KANDAHAR", "--whole", photo),
                         (0, f"--- XMP ---\nXMP-dc:Description: {samples.CAPTION}\n", ""))
        self.assertEqual(dump("--find", "0x0112", photo), (0, "", ""))
        self.assertEqual(dump("--find", "0x0112", "--ids", photo),
                         (0, "--- EXIF ---\nIFD0:Orientation [0x0112]: Rotate 90 CW\n", ""))
        self.assertEqual(dump("--find", samples.POSITION, photo), (0, "", ""))
        self.assertEqual(dump("--find", samples.POSITION, "--raw", photo),
                         (0, "--- Composite ---\nGPSPosition: 43 deg 47' 8.14\" N, 11 deg 14' 4.63\" E\n"
                             f"GPSPosition#: {samples.POSITION}\n", ""))

        # --compare with the raw values: a copy turned back, whose printed value differs as well.
        turned = os.path.join(self.tmp.name, "turned.jpg")
        subprocess.run(["exiftool", "-q", "-q", "-o", turned, "-Orientation#=1", photo], check=True)
        samples.settle_access_time(turned)
        status, out, err = dump("--compare", photo, "--ids", "--raw", turned)
        self.assertEqual((status, err), (1, ""))
        self.assertTrue(out.startswith(f"Compared with {photo}: 1 different, 0 only in this file, "), out)
        self.assertIn("\n--- EXIF ---\n< IFD0:Orientation [0x0112]: Horizontal (normal)\n< IFD0:Orientation#: 1\n"
                      "> IFD0:Orientation [0x0112]: Rotate 90 CW\n> IFD0:Orientation#: 6\n\n", out)

    def test_other_files(self):
        cases = {"image.png": ("PNG", "ImageWidth: 16"), "clip.mp4": ("QuickTime", "Track1:ImageWidth: 64"),
                 "notes.txt": ("File", "FileType: TXT")}
        for name, (namespace, line) in cases.items():
            with self.subTest(name):
                status, out, err = dump(self.paths[name])
                order, content = blocks(out)
                self.assertIn(line, content[namespace])
                self.assertNotIn("ExifTool", order)
                self.assertEqual((status, err), (0, ""))

    def test_a_file_exiftool_could_not_read_in_full(self):
        """ExifTool's own error, whichever part of ExifTool gave it, heads the text and goes to
        standard error too; what ExifTool read follows it as usual."""
        gif = b"GIF89a" + struct.pack("<HHBBB", 64, 64, 0xF7, 0, 0) + bytes(range(256)) * 3 \
            + b",\0\0\0\0\x40\0\x40\0\0\x08\x01\0\0;"  # 64 x 64, 256 colours
        plist = plistlib.dumps({"Title": "Kestrel", "Count": 7, "Items": ["a", "b"]}, fmt=plistlib.FMT_BINARY)
        cases = {"empty.dat": (None, "File is empty", "File", "System:FileSize: 0 bytes"),
                 "cut.gif": (gif[:696], "File format error", "GIF", "GIFVersion: 89a"),
                 "cut.plist": (plist[:len(plist) * 3 // 10], "Error reading binary PLIST file", "File",
                               "FileType: PLIST")}
        for name, (content, error, namespace, line) in cases.items():
            with self.subTest(name):
                path = os.path.join(self.tmp.name, name)
                if content is not None:
                    with open(path, "wb") as file:
                        file.write(content)
                status, out, err = dump(path)
                self.assertEqual((status, err), (1, f"kestrova-dump: {path}: {error}\n"))
                heading = f"--- Failed to extract metadata: {error} ---\n\n"
                self.assertTrue(out.startswith(heading), out)
                order, content = blocks(out[len(heading):])
                self.assertEqual(order, sorted(order, key=sort_key))
                self.assertIn(line, content[namespace])
                self.assertIn(f"SourceFile: {path}", content["General"])
                self.assertNotIn("ExifTool", order)

    def test_a_value_may_span_lines(self):
        """Line feeds in a value stay, as on the clipboard, even where the next line looks like a tag."""
        path = os.path.join(self.tmp.name, "forged.png")
        subprocess.run(["exiftool", "-q", "-q", "-o", path, "-Comment=night\nExifIFD:ExposureTime: 1/8000",
                        self.paths["image.png"]], check=True)
        samples.settle_access_time(path)
        status, out, _ = dump(path)
        self.assertEqual(status, 0)
        self.assertIn("\nComment: night\nExifIFD:ExposureTime: 1/8000\n", out)

    def test_missing_file(self):
        status, out, _ = dump(self.paths["missing.jpg"])
        self.assertEqual(status, 1)
        self.assertEqual(out, "--- Failed to extract metadata: ExifTool gave no reply (File not found - "
                         + self.paths["missing.jpg"] + ") ---\n")

    def test_names_that_lead_to_exiftools_standard_input(self):
        """ExifTool never reads its own commands as a file, whatever a name leads to: it cannot open
        its standard input by any name, and the files around go on as they would alone."""
        link = os.path.join(self.tmp.name, "to stdin.jpg")
        os.symlink("/dev/stdin", link)
        image, notes = self.paths["image.png"], self.paths["notes.txt"]
        alone = {path: dump(path)[1] for path in (image, notes)}
        for name in ("/dev/stdin", "/dev/fd/0", "/proc/self/fd/0", link):
            runs = {"alone": [name], "with others": ["--jobs", "1", image, name, notes, name, image],
                    "side by side": ["--jobs", "2", image, name, notes, name, image]}
            for run, arguments in runs.items():
                with self.subTest(name=name, run=run), open(self.paths["photo.jpg"], "rb") as photo:
                    result = subprocess.run([DUMP, "-q", *arguments], stdin=photo, capture_output=True, timeout=60)
                    out, err = result.stdout.decode(), result.stderr.decode()
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(err.count(": Error opening file\n"), arguments.count(name), out + err)
                    self.assertNotIn("File is empty", out + err)
                    self.assertNotIn("did not answer", out)
                    for path in (image, notes):
                        self.assertEqual(out.count(alone[path]), arguments.count(path))

    def test_names_that_lead_to_exiftools_output(self):
        """A name that leads to the pipes ExifTool writes to fails at once, with a plain reason, where
        ExifTool 13 would wait on its own output until the time limit; the files around go on."""
        link = os.path.join(self.tmp.name, "to stdout.jpg")
        os.symlink("/dev/stdout", link)
        image, notes = self.paths["image.png"], self.paths["notes.txt"]
        alone = {path: dump(path)[1] for path in (image, notes)}
        reason = ": it leads to a pipe between this program and ExifTool, not to a file\n"
        for name in ("/dev/stdout", "/dev/stderr", link):
            runs = {"alone": [name], "with others": ["--jobs", "1", image, name, notes, name, image],
                    "side by side": ["--jobs", "2", image, name, notes, name, image]}
            for run, arguments in runs.items():
                with self.subTest(name=name, run=run):
                    result = subprocess.run([DUMP, "-q", *arguments], capture_output=True, timeout=60)
                    out, err = result.stdout.decode(), result.stderr.decode()
                    self.assertEqual(result.returncode, 1)
                    self.assertEqual(err, f"kestrova-dump: {name}{reason}" * arguments.count(name), out + err)
                    for path in (image, notes):
                        self.assertEqual(out.count(alone[path]), arguments.count(path))

    def test_files_one_after_another(self):
        names = ("image.png", "missing.jpg", "notes.txt")
        texts = [dump(self.paths[name])[1] for name in names]
        status, out, _ = dump(*(self.paths[name] for name in names))
        self.assertEqual((status, out),
                         (1, "\n".join(f"==> {self.paths[name]} <==\n{text}" for name, text in zip(names, texts))))
        for jobs in ("1", "3"):
            status, out, _ = dump("-q", "--jobs", jobs, *(self.paths[name] for name in names))
            self.assertEqual((status, out), (1, "".join(texts)))

    def test_folder(self):
        folder = os.path.join(self.tmp.name, "folder")
        os.makedirs(os.path.join(folder, "deeper"))
        for name in ("photo.jpg", "notes.txt"):
            os.link(self.paths[name], os.path.join(folder, name))
        os.link(self.paths["image.png"], os.path.join(folder, "deeper", "image.png"))
        status, out, _ = dump(folder)
        self.assertEqual(status, 0)
        headers = [line for line in out.split("\n") if line.startswith("==> ")]
        self.assertEqual(sorted(headers), [f"==> {folder}/notes.txt <==", f"==> {folder}/photo.jpg <=="])
        for path in (os.path.join(folder, name) for name in ("photo.jpg", "notes.txt")):
            self.assertIn(f"==> {path} <==\n" + dump(path)[1], out)
        status, out, _ = dump("-r", folder)
        self.assertIn(f"==> {folder}/deeper/image.png <==\n", out)

    def test_folders_reached_again(self):
        """Through links, or named again: each folder is read once in the run."""
        top = os.path.join(self.tmp.name, "links")
        os.makedirs(os.path.join(top, "a"))
        os.makedirs(os.path.join(top, "b"))
        os.link(self.paths["image.png"], os.path.join(top, "a", "x.png"))
        os.symlink("a", os.path.join(top, "link1"))
        os.symlink("../a", os.path.join(top, "b", "link2"))
        for arguments in (["-r", top], ["-r", top, os.path.join(top, "a")], [os.path.join(top, "a"), top + "/a/"]):
            with self.subTest(arguments=arguments):
                status, out, _ = dump(*arguments)
                self.assertEqual(status, 0)
                self.assertEqual(len(headers(out)), 1)
                self.assertTrue(headers(out)[0].endswith("/x.png"))

    def test_subfolders_that_cannot_be_examined(self):
        """A subfolder whose parent may be listed but not searched (r--) is not skipped unseen."""
        run, env, folder = unprivileged(self)
        top = os.path.join(folder, "top")
        os.makedirs(os.path.join(top, "closed", "inside"))
        shutil.copy(self.paths["image.png"], os.path.join(top, "a.png"))
        os.chmod(os.path.join(top, "closed"), 0o444)
        self.addCleanup(os.chmod, os.path.join(top, "closed"), 0o755)
        result = subprocess.run([*run, "-r", top], capture_output=True, env=env, timeout=60)
        out = result.stdout.decode()
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(sorted(headers(out)), [f"{top}/a.png", f"{top}/closed/inside"])
        self.assertIn(f"==> {top}/closed/inside <==\n--- Failed to extract metadata: could not read the folder: "
                      "Permission denied ---\n", out)

    def test_relative_path_with_leading_dash(self):
        os.link(self.paths["image.png"], os.path.join(self.tmp.name, "-dash.png"))
        samples.settle_access_time(os.path.join(self.tmp.name, "-dash.png"))
        status, out, _ = dump("--", "-dash.png", cwd=self.tmp.name)
        self.assertEqual(status, 0)
        self.assertIn("SourceFile: ./-dash.png", blocks(out)[1]["General"])

    def test_usage(self):
        status, out, err = dump()
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err, "usage: kestrova-dump [-q] [-r] [--jobs N] [--find TEXT] [--whole] [--ids] [--raw]\n"
                              "                     [--no-progress] [--help] [--version] [--] FILE...\n"
                              "       kestrova-dump --compare OTHER [--all] [OPTION...] [--] FILE...\n")
        status, out, err = dump("--bogus")
        self.assertEqual((status, out), (2, ""))
        self.assertEqual(err.count("\n"), 4)
        status, out, _ = dump("--help")
        self.assertEqual(status, 0)
        self.assertTrue(out.startswith("usage: kestrova-dump"))
        status, out, _ = dump("--version")
        self.assertEqual(status, 0)
        self.assertRegex(out, r"^kestrova-dump \d+\.\d+\.\d+\n$")

    def test_without_exiftool(self):
        env = dict(os.environ, PATH=self.tmp.name)
        result = subprocess.run([DUMP, self.paths["image.png"]], capture_output=True, env=env, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.decode(), "--- Failed to extract metadata: could not start 'exiftool': "
                         "no such program on the search path (PATH) ---\n")

    def test_control_characters_reach_no_terminal(self):
        path = os.path.join(self.tmp.name, "comment.png")
        subprocess.run(["exiftool", "-q", "-o", path, "-Comment=\x1b]0;owned\x07\x1b[2J\rgone\bx", self.paths["image.png"]],
                       check=True)
        samples.settle_access_time(path)
        master, slave = pty.openpty()
        tty.setraw(slave)
        process = subprocess.Popen([DUMP, path], stdout=slave, stderr=subprocess.PIPE)
        os.close(slave)
        shown = b""
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # the other end is closed
                break
            if not chunk:
                break
            shown += chunk
        os.close(master)
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertIn(b"Comment: ?]0;owned??[2J?gone?x\n", shown)
        self.assertEqual([byte for byte in shown if byte < 0x20 and byte not in b"\n\t"], [])
        # Into a pipe the bytes stay exactly the clipboard text.
        self.assertIn("Comment: \x1b]0;owned\x07\x1b[2J\rgone\bx\n", dump(path)[1])

    def test_progress_line(self):
        """With standard error on a terminal and the output elsewhere, one line there counts the files
        done, of those found so far, and the failures, redrawn in place at most ten times a second;
        a message takes it away before it is written, and the line goes at the end, so that the
        terminal shows the messages alone."""
        env, folder = stand_in_on_path(self)
        go = os.path.join(folder, "go")
        drawn = []

        def when_drawn(written, _):
            # The line while wait.jpg is read, with a.jpg done: then wait.jpg may answer.
            if "\r1 of 4 files" in written and not os.path.exists(go):
                drawn.append(written)
                open(go, "w", encoding="utf-8").close()

        arguments = ["--jobs", "1", "a.jpg", "wait.jpg", "missing.jpg", "b.jpg"]
        status, out, written, seconds = on_terminal(*arguments, env=env, while_running=when_drawn)
        self.assertTrue(drawn, written)
        self.assertEqual(status, 1)
        self.assertEqual(out, dump(*arguments, env=env)[1])
        message = "kestrova-dump: missing.jpg: ExifTool gave no reply (File not found - missing.jpg)"
        self.assertEqual(screen(written), [message])
        self.assertIn("\r     ", written[len(drawn[0]):written.index(message)])  # taken away, then the message
        draws = [match.group(0) for match in PROGRESS.finditer(written)]
        self.assertEqual(draws[0], "1 of 4 files")
        self.assertLessEqual(len(draws), seconds * 10 + 1)

        # Not when the output goes to the terminal too, nor with --no-progress; a run too quick for
        # it shows none either.
        for run in ({"output_too": True}, {"extra": ["--no-progress"]}):
            with self.subTest(**run):
                open(go, "w", encoding="utf-8").close()
                status, _, written, _ = on_terminal(*run.get("extra", []), *arguments, env=env,
                                                    output_too=run.get("output_too", False))
                self.assertEqual(status, 1)
                self.assertIsNone(PROGRESS.search(written), written)

    def test_progress_line_with_the_real_exiftool(self):
        """Over a folder, files that fail among them: the same output as without a terminal, and the
        terminal shows the messages alone."""
        folder = os.path.join(self.tmp.name, "progress")
        os.makedirs(folder)
        for number in range(40):
            os.link(self.paths["image.png" if number % 2 else "photo.jpg"], os.path.join(folder, f"{number:02}.jpg"))
        open(os.path.join(folder, "empty.png"), "wb").close()
        samples.settle_access_time(os.path.join(folder, "empty.png"))
        os.symlink("/nowhere", os.path.join(folder, "gone.jpg"))
        for jobs in ("1", "3"):
            with self.subTest(jobs=jobs):
                plain_status, plain_out, plain_err = dump("--jobs", jobs, folder)
                status, out, written, _ = on_terminal("--jobs", jobs, folder)
                self.assertEqual((status, out), (plain_status, plain_out))
                self.assertEqual(screen(written), plain_err.splitlines())
                self.assertEqual(len(plain_err.splitlines()), 2)

    def test_progress_line_goes_with_a_signal(self):
        env, _ = stand_in_on_path(self)
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                sent = []

                def stop_when_drawn(written, process, number=number, sent=sent):
                    if "\r1 of 2 files" in written and not sent:
                        process.send_signal(number)
                        sent.append(number)

                status, _, written, _ = on_terminal("a.jpg", "hang.jpg", env=env, while_running=stop_when_drawn)
                self.assertEqual(status, -number)
                self.assertIn("\r1 of 2 files", written)
                self.assertEqual(screen(written), [])

    def test_write_errors(self):
        for arguments in ([self.paths["image.png"]], [self.paths["image.png"], self.paths["notes.txt"]], ["--help"],
                          ["--version"]):
            with self.subTest(arguments=arguments, stdout="/dev/full"), open("/dev/full", "wb") as full:
                result = subprocess.run([DUMP, *arguments], stdout=full, stderr=subprocess.PIPE, timeout=60)
                self.assertEqual((result.returncode, result.stderr),
                                 (3, b"kestrova-dump: write error: No space left on device\n"))
            with self.subTest(arguments=arguments, stdout="closed"):
                result = subprocess.run(["sh", "-c", 'exec "$0" "$@" >&-', DUMP, *arguments], stderr=subprocess.PIPE,
                                        timeout=60)
                self.assertEqual((result.returncode, result.stderr),
                                 (3, b"kestrova-dump: write error: Bad file descriptor\n"))
        # A reader that has gone, as head(1) does once it has read enough, is no fault to report.
        reader, writer = os.pipe()
        os.close(reader)
        result = subprocess.run([DUMP, self.paths["image.png"]], stdout=writer, stderr=subprocess.PIPE, timeout=60)
        os.close(writer)
        self.assertEqual((result.returncode, result.stderr), (3, b""))

    def test_names_that_are_not_utf8(self):
        path = os.path.join(os.fsencode(self.tmp.name), b"\xff\xfe.png")
        os.link(self.paths["image.png"], path)
        samples.settle_access_time(path)
        result = subprocess.run([DUMP, path, self.paths["notes.txt"]], capture_output=True, timeout=60)
        self.assertEqual(result.returncode, 0)
        out = result.stdout.decode("utf-8")
        self.assertIn(f"==> {os.fsdecode(path).encode('utf-8', 'surrogateescape').decode('utf-8', 'replace')} <==", out)
        self.assertIn("FileType: PNG", out)

    def test_arguments_that_qt_knows(self):
        name = "-qmljsdebugger=port:1234.png"
        os.link(self.paths["image.png"], os.path.join(self.tmp.name, name))
        samples.settle_access_time(os.path.join(self.tmp.name, name))
        status, out, _ = dump("--", name, cwd=self.tmp.name)
        self.assertEqual(status, 0)
        self.assertIn(f"SourceFile: ./{name}", blocks(out)[1]["General"])
        status, out, err = dump(self.paths["image.png"], "-qmljsdebugger=port:1234")
        self.assertEqual((status, out), (2, ""))
        self.assertIn("unknown option '-qmljsdebugger=port:1234'", err)

    def test_exiftool_goes_with_kestrova_dump(self):
        # The real ExifTool never finishes reading /dev/zero.
        for number in (signal.SIGKILL, signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=number.name):
                process = subprocess.Popen([DUMP, "/dev/zero"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           preexec_fn=default_signals)
                self.assertTrue(wait_until(lambda: descendants(process.pid)))
                exiftool = descendants(process.pid)
                process.send_signal(number)
                self.assertEqual(process.wait(timeout=10), -number)
                self.assertTrue(wait_until(lambda: not any(map(alive, exiftool))), exiftool)

    def test_short_of_file_descriptors(self):
        """Whatever the limit of open files: every file is read while one ExifTool can start, and when
        none can, each file says so in the system's words."""
        folder = os.path.join(self.tmp.name, "a dozen")
        os.makedirs(folder)
        for number in range(12):
            os.link(self.paths["image.png"], os.path.join(folder, f"{number:02}.png"))
        failure = "--- Failed to extract metadata: could not start 'exiftool': Too many open files ---\n"
        for arguments in (["--jobs", "4", folder], [self.paths["image.png"]]):
            expected = dump("-q", *arguments)[1]
            seen = set()
            for limit in range(8, 41):
                with self.subTest(arguments=arguments, limit=limit):
                    result = subprocess.run(
                        [DUMP, "-q", *arguments], capture_output=True, timeout=60,
                        preexec_fn=lambda limit=limit: resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit)))
                    out = result.stdout.decode()
                    seen.add("all read" if out == expected else "none started")
                    self.assertEqual((result.returncode, out), (0, expected) if out == expected else (1, failure))
                    named = arguments[-1] if out == failure else None
                    self.assertEqual(result.stderr.decode(), f"kestrova-dump: {named}: {failure[32:-5]}\n" if named else "")
            self.assertEqual(seen, {"all read", "none started"})

    def test_stand_in_faults(self):
        """A file ExifTool cannot read, ExifTool dying on a file, a warning: each apart, the run goes on."""
        env, folder = stand_in_on_path(self)
        pids = os.path.join(folder, "pids")
        result = subprocess.run([DUMP, "-q", "--jobs", "1", "a.jpg", "missing.jpg", "noisy.jpg", "crash.jpg", "b.jpg"],
                                capture_output=True, env=env, timeout=60)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.decode(), "".join([
            "--- File ---\nFileType: JPEG\n\n--- General ---\nSourceFile: a.jpg\n",
            "--- Failed to extract metadata: ExifTool gave no reply (File not found - missing.jpg) ---\n",
            "--- File ---\nFileType: JPEG\n\n--- General ---\nSourceFile: noisy.jpg\n",
            "--- Failed to extract metadata: ExifTool stopped before it finished its reply (it crashed or was "
            "killed) ---\n",
            "--- File ---\nFileType: JPEG\n\n--- General ---\nSourceFile: b.jpg\n"]))
        with open(pids, encoding="ascii") as started:
            self.assertEqual(len(started.read().split()), 2)  # restarted once, after the crash

    def test_a_wrapper_script_goes_with_kestrova_dump(self):
        """Some systems install exiftool as a script that runs Perl without exec: what it started
        goes too, even when kestrova-dump is killed outright."""
        env, _ = stand_in_on_path(self, '"$stand_in" "$@"')
        for arguments in (["hang.jpg"], ["a.jpg", "hang.jpg"]):
            for number in (signal.SIGKILL, signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                with self.subTest(signal=number.name, files=len(arguments)):
                    process = subprocess.Popen([DUMP, *arguments], stdout=subprocess.DEVNULL, env=env,
                                               preexec_fn=default_signals)
                    self.assertTrue(wait_until(lambda: any(map(runs_stand_in, descendants(process.pid)))))
                    started = descendants(process.pid)
                    process.send_signal(number)
                    self.assertEqual(process.wait(timeout=10), -number)
                    self.assertTrue(wait_until(lambda: not any(map(alive, started))), started)

    def test_what_exiftool_left_running_goes_at_the_end(self):
        env, folder = stand_in_on_path(
            self, 'sleep 300 & echo $! >> "$(dirname "$0")/background"\nexec "$stand_in" "$@"')
        for arguments in (["a.jpg"], ["a.jpg", "b.jpg"]):
            with self.subTest(files=len(arguments)):
                self.assertEqual(dump(*arguments, env=env)[0], 0)
        with open(os.path.join(folder, "background"), encoding="ascii") as background:
            left = background.read().split()
        self.assertGreaterEqual(len(left), 2)
        self.assertTrue(wait_until(lambda: not any(map(alive, left))), left)

    def test_a_signal_ignored_at_the_start_stays_ignored(self):
        """As under nohup."""
        env, _ = stand_in_on_path(self)

        def ignore_hang_ups():
            default_signals()
            signal.signal(signal.SIGHUP, signal.SIG_IGN)

        process = subprocess.Popen([DUMP, "a.jpg", "hang.jpg"], stdout=subprocess.DEVNULL, env=env,
                                   preexec_fn=ignore_hang_ups)
        self.assertTrue(wait_until(lambda: any(map(runs_stand_in, descendants(process.pid)))))
        process.send_signal(signal.SIGHUP)
        with self.assertRaises(subprocess.TimeoutExpired):
            process.wait(timeout=1)
        process.terminate()
        self.assertEqual(process.wait(timeout=10), -signal.SIGTERM)

    def test_a_name_never_becomes_an_option(self):
        """A name that ExifTool would take for an option, a comment or a line to strip reaches it as
        a file name all the same, and its own metadata is printed."""
        folder = os.path.join(self.tmp.name, "awkward names")
        os.makedirs(folder)
        firsts = ["-", "\u2212", "#", " ", "\t", "\n", "\r", "\v", "\f", "\u0085", "\u00a0", "\u3000", "@", "É"]
        # (A name with a line break cannot also hold '$' or '@': the manual says so.)
        names = [first + ("execute.png" if first in "\n\r" else "@execute$x.png") for first in firsts]
        for name in names:
            os.link(self.paths["image.png"], os.path.join(folder, name))
            samples.settle_access_time(os.path.join(folder, name))
        status, out, err = dump("--", *names, cwd=folder)
        self.assertEqual((status, err), (0, ""))
        places = [out.find(f"==> {name} <==\n--- File ---\n") for name in names]
        self.assertNotIn(-1, places)
        self.assertEqual(places, sorted(places))
        for name in names:
            self.assertIn(f"System:FileName: {name}\n", out)
        self.assertEqual(out.count("--- PNG ---"), len(names))

    def test_a_name_cannot_make_exiftool_run_code(self):
        folder = os.path.join(self.tmp.name, "someone else's")
        os.makedirs(folder)
        victim = os.path.join(folder, "victim.jpg")
        os.link(self.paths["photo.jpg"], victim)
        os.link(self.paths["photo.jpg"], os.path.join(folder, "\u2212@"))
        with open(os.path.join(folder, "-echo4"), "w", encoding="utf-8") as planted:
            planted.write("-if\n${FileName;system(\"echo ran > ran.txt\")} or 1\n-Comment=rewritten\n"
                          "-overwrite_original\nvictim.jpg\n")
        before = os.stat(victim).st_mtime_ns
        status, out, _ = dump("--", *sorted(os.listdir(folder)), cwd=folder)
        self.assertFalse(os.path.exists(os.path.join(folder, "ran.txt")))
        self.assertEqual(os.stat(victim).st_mtime_ns, before)
        self.assertNotIn("rewritten", out)
        self.assertIn("==> \u2212@ <==\n--- File ---\n", out)
        self.assertIn("System:FileName: \u2212@\n", out)

    def test_folder_as_exiftool_lists_it(self):
        """The same files in the same order as ExifTool reads in the folder, whatever their names."""
        folder = os.path.join(self.tmp.name, "as listed")
        for sub in ("sub/deeper", ".hidden", "sub.jpg"):
            os.makedirs(os.path.join(folder, sub))
        for name in ("a.jpg", "B.JPG", "c.unknown", "png", "noext", ".d.png", "e.tar.gz", "f g h.txt",
                     "\u2212x.png", "写真 Ünï 🦅.jpg", "sub/i.png", "sub/deeper/j.txt", ".hidden/k.png", "sub.jpg/l.png"):
            os.link(self.paths["image.png"], os.path.join(folder, name))
        for recursive in ([], ["-r"]):
            with self.subTest(recursive=bool(recursive)):
                listed = exiftool_listing(*recursive, folder)
                self.assertGreater(len(listed), 5)
                status, out, _ = dump(*recursive, folder)
                self.assertEqual(headers(out), listed)

    def test_folders_that_fail_take_their_turn(self):
        # ExifTool cannot be run: no folder can be read.
        folders = [os.path.join(self.tmp.name, f"e{number}") for number in range(1, 6)]
        for folder in folders:
            os.makedirs(folder)
        status, out, _ = dump(*folders, env=dict(os.environ, PATH="/nonexistent"))
        self.assertEqual(status, 1)
        self.assertEqual(headers(out), folders)
        # Folders holding only a link to nowhere.
        folders = [os.path.join(self.tmp.name, f"h{number}") for number in range(1, 10)]
        for folder in folders:
            os.makedirs(folder)
            os.symlink("/nowhere", os.path.join(folder, "x.jpg"))
        for jobs in ("1", "2"):
            status, out, _ = dump("--jobs", jobs, self.paths["image.png"], *folders)
            self.assertEqual(status, 1)
            self.assertEqual(headers(out), [self.paths["image.png"]] + [f"{folder}/x.jpg" for folder in folders])

    def test_a_reader_that_stops_early(self):
        """head -c 10 on a long text: the write that stops short is no error, and the next one finds
        the reader gone."""
        path = os.path.join(self.tmp.name, "many.xmp")
        with open(path, "w", encoding="utf-8") as xmp:
            xmp.write('<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
                      'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
                      '<rdf:Description xmlns:k="http://kestrova.invalid/ns/">')
            xmp.write("".join(f"<k:Tag{number}>{'value ' * 8}{number}</k:Tag{number}>" for number in range(10000)))
            xmp.write("</rdf:Description></rdf:RDF></x:xmpmeta>\n")
        for arguments in ([path], [path, path], ["--help"], ["--version"]):
            with self.subTest(arguments=arguments):
                head = subprocess.Popen(["head", "-c", "10"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
                result = subprocess.run([DUMP, *arguments], stdout=head.stdin, stderr=subprocess.PIPE, timeout=60)
                head.stdin.close()
                head.wait(timeout=10)
                self.assertIn(result.returncode, (0, 3) if arguments[0].startswith("--") else (3,))
                self.assertEqual(result.stderr, b"")


if __name__ == "__main__":
    DUMP = os.path.abspath(sys.argv.pop(1))
    unittest.main()
