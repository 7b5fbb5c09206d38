#!/usr/bin/env python3
"""Compares a recording made by halvenor-record with the host's trace of the
same run, event for event: the trace's header and frame lines, the world's
state, are left out, and an out-argument the host left unwritten ({"out":
null}) matches any value, which the recording reads from the plug-in's own
variable after the call.

Usage: same_events.py RECORDING TRACE
Exit 0 when the events are the same, 1 with the first difference when not.
"""
import itertools
import json
import sys


def events(path):
    with open(path, "rb") as lines:
        for number, text in enumerate(lines, start=1):
            if number > 1 and b'"event":"frame"' not in text:
                yield number, text


def unwritten_as_recorded(trace_event, recorded_event):
    """The trace's event with its unwritten out-arguments given the recorded values."""
    args, recorded_args = trace_event.get("args"), recorded_event.get("args")
    if isinstance(args, list) and isinstance(recorded_args, list) and len(args) == len(recorded_args):
        for at, arg in enumerate(args):
            if arg == {"out": None} and isinstance(recorded_args[at], dict):
                args[at] = recorded_args[at]
    return trace_event


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pairs = itertools.zip_longest(events(argv[1]), events(argv[2]))
    for recorded, traced in pairs:
        if recorded is None or traced is None:
            number, text = recorded or traced
            side = "recording" if recorded else "trace"
            print(f"the {side} has more events, from its line {number}: {text.decode().strip()}")
            return 1
        (line_a, text_a), (line_b, text_b) = recorded, traced
        if text_a == text_b:
            continue
        a, b = json.loads(text_a), json.loads(text_b)
        if a != unwritten_as_recorded(b, a):
            print(f"recording line {line_a} and trace line {line_b} differ:\n  {text_a.decode().strip()}\n  {text_b.decode().strip()}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
