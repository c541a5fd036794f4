#!/usr/bin/env python3
"""The manual pages say what --help says: every usage line of `varnel-cli --help` stands in the
varnel-cli page and every subcommand of the page's synopsis in the help; every option that
`varnel --help` lists (Qt's own included) and its usage line stand in the varnel page. The pages
are the ones the build made from dist/man, rendered by man(1) as a reader sees them."""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import needs  # noqa: E402


def rendered(page):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="1000")
    result = subprocess.run(["man", "--nj", "--nh", "-E", "UTF-8", "-l", page], env=env,
                            capture_output=True, text=True, check=True)
    if result.stderr:
        raise AssertionError(f"man warns about {page}:\n{result.stderr}")
    return result.stdout


def words(text):
    return " ".join(text.split())


def help_of(program, folder):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder,
               XDG_CONFIG_HOME=folder, HOME=folder)
    result = subprocess.run([program, "--help"], env=env, capture_output=True, text=True,
                            timeout=60, check=True)
    return result.stdout


def synopsis(page_text):
    lines = page_text.splitlines()
    start = lines.index("SYNOPSIS") + 1
    end = next(k for k in range(start, len(lines)) if lines[k] and not lines[k][0].isspace())
    return [words(line) for line in lines[start:end] if line.strip()]


def check_cli(program, page, folder, failures):
    text = rendered(page)
    flat = words(text)
    usages = [words(line) for line in help_of(program, folder).splitlines()
              if line.startswith("  varnel-cli ")]
    if len(usages) < 3:
        failures.append(f"varnel-cli --help lists {len(usages)} usage lines")
    for usage in usages:
        if usage not in flat:
            failures.append(f"the varnel-cli page lacks: {usage}")
    for line in synopsis(text):
        if line not in usages:
            failures.append(f"varnel-cli --help lacks what its page lists: {line}")


def check_varnel(program, page, folder, failures):
    text = rendered(page)
    man_words = set(re.findall(r"--?[A-Za-z][\w-]*", text))
    shown = help_of(program, folder)
    usage = re.search(r"^Usage: \S*?varnel (.*)$", shown, re.MULTILINE)
    if not usage:
        failures.append(f"varnel --help shows no usage line:\n{shown}")
    elif f"varnel {usage.group(1)}" not in synopsis(text):
        failures.append(f"the varnel page's synopsis is not: varnel {usage.group(1)}")
    options = re.findall(r"^  (-\S.*?)(?:\s{2,}|$)", shown, re.MULTILINE)
    if len(options) < 5:
        failures.append(f"varnel --help lists {len(options)} options")
    for option in options:
        for name in re.findall(r"(?<![\w<])--?[A-Za-z][\w-]*", option):
            if name not in man_words:
                failures.append(f"the varnel page lacks the option {name}")


def main():
    needs.require("/usr/bin/man")
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--varnel")
    parser.add_argument("--man-dir", required=True)
    args = parser.parse_args()
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        check_cli(args.cli, os.path.join(args.man_dir, "varnel-cli.6"), folder, failures)
        if args.varnel:
            check_varnel(args.varnel, os.path.join(args.man_dir, "varnel.6"), folder, failures)
    for failure in failures:
        print(failure)
    print("manual pages and --help agree" if not failures else f"{len(failures)} differences")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
