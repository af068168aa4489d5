#!/usr/bin/env python3
"""A stand-in ExifTool for faults, holding ExifTool's stay-open conversation (-stay_open True -@ -):
a line -execute<N> ends a command, whose reply is followed by {ready<N>} and a line feed on standard
output; an -echo4 TEXT pair makes it write TEXT (${status} replaced) and a line feed to standard
error after the reply; -stay_open False ends it. Without -stay_open (-@ - alone) the arguments up to
the end of standard input make one command. By the file's name: "crash" kills it, "hang" never
answers, "missing" gives only an error message, "noisy" a warning before its reply. Each start
appends its process id to the file named by STAND_IN_PIDS, if set. With STAND_IN_REPLY set, every
other file is answered with that file's bytes."""

import os
import signal
import sys
import time


def answer(path):
    name = os.path.basename(path)
    if b"crash" in name:
        os.kill(os.getpid(), signal.SIGKILL)
    if b"hang" in name:
        time.sleep(3600)
    if b"missing" in name:
        sys.stderr.buffer.write(b"Error: File not found - " + path + b"\n")
        return 1
    if b"noisy" in name:
        sys.stderr.buffer.write(b"Warning: noisy\n")
    if os.environ.get("STAND_IN_REPLY"):
        with open(os.environ["STAND_IN_REPLY"], "rb") as reply:
            sys.stdout.buffer.write(reply.read())
        return 0
    sys.stdout.buffer.write(b'[{"SourceFile":"' + path + b'","File:FileType":"JPEG"}]\n')
    return 0


def main():
    if os.environ.get("STAND_IN_PIDS"):
        with open(os.environ["STAND_IN_PIDS"], "a", encoding="ascii") as pids:
            pids.write(f"{os.getpid()}\n")
    arguments, echo4 = [], None
    stdin = sys.stdin.buffer
    while line := stdin.readline():
        line = line.rstrip(b"\n")
        if line.startswith(b"-execute"):
            status = answer(arguments[-1])
            sys.stdout.buffer.write(b"{ready" + line[len(b"-execute"):] + b"}\n")
            sys.stdout.flush()
            if echo4 is not None:
                sys.stderr.buffer.write(echo4.replace(b"${status}", str(status).encode()) + b"\n")
                sys.stderr.flush()
            arguments, echo4 = [], None
        elif line == b"-echo4":
            echo4 = stdin.readline().rstrip(b"\n")
        elif line == b"-stay_open":
            if stdin.readline().rstrip(b"\n") == b"False":
                return
        else:
            arguments.append(line)
    if "-stay_open" not in sys.argv and arguments:
        sys.exit(answer(arguments[-1]))


if __name__ == "__main__":
    main()
