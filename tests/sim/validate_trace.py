#!/usr/bin/env python3
"""Validates whole traces: every line against docs/trace.schema.json, and the
order the lines come in (the header first, each frame's events closed by its
frame line, the frames the header names; in a recording made in the game,
each frame closed by the plug-in's wait).

Usage: validate_trace.py SCHEMA TRACE...   (TRACE plain or .zst)
Exit 0 when every trace is valid, 1 when one is not, 2 when one cannot be read.
"""
import json
import re
import subprocess
import sys

import jsonschema


def lines_of(path):
    """The trace's lines, streamed; a .zst through zstd -dc."""
    if path.endswith(".zst"):
        unzip = subprocess.Popen(["zstd", "-q", "-d", "-c", path], stdout=subprocess.PIPE)
        yield from unzip.stdout
        if unzip.wait() != 0:
            raise OSError(f"{path}: zstd -d failed")
    else:
        with open(path, "rb") as trace:
            yield from trace


class Order:
    """What the lines must be in: frames in order, each closed by its frame line."""

    def __init__(self):
        self.header = None
        self.open_frame = None  # the frame whose events have begun without its frame line
        self.frame_lines = []  # first and last frame line seen
        self.count = 0

    def check(self, line):
        event = line["event"]
        if self.header is None:
            if event != "header":
                return "the first line is not the header"
            self.header = line
            return None
        if event == "header":
            return "a second header"
        frame = line["frame"]
        last = self.frame_lines[-1] if self.frame_lines else None
        if last is not None and frame <= last:
            return f"frame {frame} after frame {last} was closed"
        if self.open_frame is not None and frame != self.open_frame:
            return f"frame {frame} begins before frame {self.open_frame} has its frame line"
        if event == self.closing():
            expected = self.first_frame() if last is None else last + 1
            if frame != expected:
                return f"frame line of frame {frame} where frame {expected} was due"
            self.frame_lines[1:] = [frame]
            if len(self.frame_lines) == 1:
                self.frame_lines.append(frame)
            self.count += 1
            self.open_frame = None
        else:
            self.open_frame = frame
        return None

    def closing(self):
        return "wait" if "recorder" in self.header else "frame"

    def first_frame(self):
        window = self.header.get("window")
        return window["from"] if window else 0

    def finish(self):
        if self.header is None:
            return "no header"
        if self.open_frame is not None:
            return f"frame {self.open_frame} has no {self.closing()} line"
        if "recorder" in self.header:
            return None
        window = self.header.get("window")
        first, last = (window["from"], window["to"]) if window else (0, self.header["frames"] - 1)
        if self.count != last - first + 1:
            return f"{self.count} frame lines where the header promises frames {first} to {last}"
        return None


# A frame number written as plain digits meets the schema's frame number; two
# lines alike but for such a number get the same verdict, so each is checked once.
FRAME_PREFIX = re.compile(rb'^\{"frame":(0|[1-9][0-9]*),')


def schema_error(line, validator):
    error = jsonschema.exceptions.best_match(validator.iter_errors(line))
    if error is None:
        return None
    where = "/".join(str(part) for part in error.absolute_path)
    return f"{where or 'line'}: {error.message}"


def validate(path, validator):
    order = Order()
    valid_lines = set()  # lines found valid, without their frame numbers
    number = 0
    for number, text in enumerate(lines_of(path), start=1):
        try:
            line = json.loads(text)
        except ValueError as error:
            return f"{path}:{number}: not JSON: {error}"
        alike = FRAME_PREFIX.sub(b"{", text)
        if alike not in valid_lines:
            error = schema_error(line, validator)
            if error:
                return f"{path}:{number}: {error}"
            valid_lines.add(alike)
        problem = order.check(line)
        if problem:
            return f"{path}:{number}: {problem}"
    problem = order.finish()
    return f"{path}:{number}: {problem}" if problem else None


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1]) as schema_file:
        schema = json.load(schema_file)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    invalid = False
    for path in argv[2:]:
        try:
            problem = validate(path, validator)
        except OSError as error:
            print(f"validate_trace: {error}", file=sys.stderr)
            return 2
        if problem:
            print(problem)
            invalid = True
        else:
            print(f"{path}: valid")
    return 1 if invalid else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
