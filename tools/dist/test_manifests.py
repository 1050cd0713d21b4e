#!/usr/bin/python3
"""Test of the package manifests: the set package.py wrote passes the checks,
and each of a table of broken copies is caught with the reason.

    test_manifests.py DIST_DIR SOURCE_DIR
"""
import json
import os
import shutil
import sys
import tempfile

import yaml

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_manifests  # noqa: E402
import package  # noqa: E402


def edit_yaml(kind_file, change):
    def apply(dist, version):
        path = os.path.join(dist, package.winget_folder(version), kind_file)
        with open(path, encoding="utf-8") as f:
            document = yaml.safe_load(f)
        change(document)
        with open(path, "w", encoding="utf-8") as f:
            yaml.safe_dump(document, f, sort_keys=False)
    return apply


def edit_scoop(change):
    def apply(dist, _version):
        path = os.path.join(dist, "scoop", f"{package.SCOOP_NAME}.json")
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
        change(document)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(document, f)
    return apply


def remove_file(relative):
    def apply(dist, version):
        os.remove(os.path.join(dist, relative.format(folder=package.winget_folder(version))))
    return apply


INSTALLER = f"{package.PACKAGE_ID}.installer.yaml"
LOCALE = f"{package.PACKAGE_ID}.locale.{package.LOCALE}.yaml"
VERSION = f"{package.PACKAGE_ID}.yaml"


def first_installer(document):
    return document["Installers"][0]


# (what is broken, how, a word the report must contain)
CASES = [
    ("stale winget hash", edit_yaml(INSTALLER, lambda d: first_installer(d).update(InstallerSha256="0" * 64)),
     "InstallerSha256"),
    ("winget hash not hex", edit_yaml(INSTALLER, lambda d: first_installer(d).update(InstallerSha256="xyz")),
     "InstallerSha256"),
    ("zip without nested portable type", edit_yaml(INSTALLER, lambda d: d.pop("NestedInstallerType")),
     "NestedInstallerType"),
    ("nested file not in the zip",
     edit_yaml(INSTALLER, lambda d: d["NestedInstallerFiles"][0].update(RelativeFilePath="bin/Other.exe")),
     "not in the zip"),
    ("unknown architecture", edit_yaml(INSTALLER, lambda d: first_installer(d).update(Architecture="amd64")),
     "Architecture"),
    ("download address not the configured one",
     edit_yaml(INSTALLER, lambda d: first_installer(d).update(InstallerUrl="https://elsewhere.invalid/x.zip")),
     "InstallerUrl"),
    ("identifier of one segment", edit_yaml(VERSION, lambda d: d.update(PackageIdentifier="Kestrola")),
     "PackageIdentifier"),
    ("versions disagree", edit_yaml(LOCALE, lambda d: d.update(PackageVersion="9.9.9")), "PackageVersion"),
    ("licence missing", edit_yaml(LOCALE, lambda d: d.pop("License")), "License"),
    ("field unknown to the format", edit_yaml(LOCALE, lambda d: d.update(Homepage="x")), "Homepage"),
    ("wrong manifest type", edit_yaml(VERSION, lambda d: d.update(ManifestType="singleton")), "ManifestType"),
    ("default locale manifest missing", remove_file("{folder}/" + LOCALE), "missing"),
    ("stale scoop hash", edit_scoop(lambda d: d["architecture"]["64bit"].update(hash="1" * 64)), "hash"),
    ("scoop without homepage", edit_scoop(lambda d: d.pop("homepage")), "homepage"),
    ("scoop shortcut to a missing file", edit_scoop(lambda d: d.update(shortcuts=[["Other.exe", "X"]])),
     "not in the zip"),
    ("SHA256SUMS stale", lambda dist, _v: open(os.path.join(dist, "SHA256SUMS"), "w").write("0  x.zip\n"),
     "SHA256SUMS"),
]


def main():
    dist, source = sys.argv[1], sys.argv[2]
    failures = []
    problems = check_manifests.check(dist, source)
    if problems:
        failures.append("the package as written: " + "; ".join(problems))
    version = package.read_version(source)
    for name, breakage, expected in CASES:
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, "dist")
            shutil.copytree(dist, copy)
            breakage(copy, version)
            problems = check_manifests.check(copy, source)
        if not any(expected in p for p in problems):
            failures.append(f"{name}: not caught (reported: {problems or 'nothing'})")
    for failure in failures:
        print("FAIL", failure)
    if failures:
        sys.exit(1)
    print("package manifests: the written set passes and every broken copy is caught")


if __name__ == "__main__":
    main()
