# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs a program of the tool with a chosen locale, and reads the options
and commands its --help names."""
import os
import re
import subprocess

CLI = os.environ["MODALSYNTH_CLI"]
WINDOW = os.environ.get("MODALSYNTH_WINDOW", "")
PROGRAMS = [p for p in (CLI, WINDOW) if p]


def run(program, *args, env=None):
    """The finished process; nothing of the caller's locale or display leaks in."""
    base = {k: v for k, v in os.environ.items()
            if k not in ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    base.update(env or {})
    return subprocess.run([program, *args], capture_output=True, env=base, timeout=60)


def help_text(program, locale="C.UTF-8"):
    return run(program, "--help", env={"LC_ALL": locale}).stdout.decode("utf-8")


def options_and_commands(text):
    """The --options, and the command words of the synopsis (a lower-case
    word after a closing bracket or a program name)."""
    options = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text))
    synopsis = text.split("\n\n")[0]
    commands = set(re.findall(r"(?:\]|modalsynth-cli)\s+([a-z]+)(?=\s|$)", synopsis))
    return options, commands
