#!/usr/bin/python3
"""Test of the package manifests: the set package.py wrote passes the checks,
each of a table of broken copies is caught with the reason, and each of a
table of copies with optional fields the published formats document passes.

    test_manifests.py DIST_DIR SOURCE_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

import yaml

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import broken_copies  # noqa: E402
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


def rewrite_readme(text):
    def apply(dist, version):
        path = os.path.join(dist, package.zip_name(version))
        with zipfile.ZipFile(path) as archive:
            entries = {name: archive.read(name) for name in archive.namelist()}
        entries[package.USER_README] = text.encode()
        with zipfile.ZipFile(path, "w") as archive:
            for name, data in entries.items():
                archive.writestr(name, data)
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
    ("release date not a date", edit_yaml(INSTALLER, lambda d: d.update(ReleaseDate="2026-13-40")), "ReleaseDate"),
    ("release date not the commit's day", edit_yaml(INSTALLER, lambda d: d.update(ReleaseDate="2001-01-01")),
     "ReleaseDate"),
    ("Windows too old for the exe", edit_yaml(INSTALLER, lambda d: d.update(MinimumOSVersion="10.0.10240.0")),
     "MinimumOSVersion"),
    ("OS version of five parts", edit_yaml(INSTALLER, lambda d: d.update(MinimumOSVersion="10.0.14393.0.1")),
     "MinimumOSVersion"),
    ("command alias differs from Commands", edit_yaml(INSTALLER, lambda d: d.update(Commands=["other"])),
     "Commands"),
    ("package name is the identifier", edit_yaml(LOCALE, lambda d: d.update(PackageName=package.PACKAGE_ID)),
     "PackageName"),
    ("moniker too long", edit_yaml(LOCALE, lambda d: d.update(Moniker="m" * 41)), "Moniker"),
    ("copyright not the licence's", edit_yaml(LOCALE, lambda d: d.update(Copyright="Copyright nobody")),
     "Copyright"),
    ("licence address not a web address", edit_yaml(LOCALE, lambda d: d.update(LicenseUrl="file:///LICENSE")),
     "LicenseUrl"),
    ("stale scoop hash", edit_scoop(lambda d: d["architecture"]["64bit"].update(hash="1" * 64)), "hash"),
    ("scoop without homepage", edit_scoop(lambda d: d.pop("homepage")), "homepage"),
    ("scoop without licence", edit_scoop(lambda d: d.pop("license")), "license"),
    ("scoop field unknown to the format", edit_scoop(lambda d: d.update(binaries="x")), "binaries"),
    ("scoop shortcut to a missing file", edit_scoop(lambda d: d.update(shortcuts=[["Other.exe", "X"]])),
     "not in the zip"),
    ("scoop without a shortcut", edit_scoop(lambda d: d.pop("shortcuts")), "shortcut"),
    ("scoop bin alias differs from winget's", edit_scoop(lambda d: d.update(bin=[[package.EXE_NAME, "kst"]])),
     "bin alias"),
    ("scoop without pre_uninstall", edit_scoop(lambda d: d.pop("pre_uninstall")), "pre_uninstall"),
    ("checkver that misses the version", edit_scoop(lambda d: d["checkver"].update(regex="x64-([0-9]+)")),
     "checkver"),
    ("autoupdate address of another file",
     edit_scoop(lambda d: d["autoupdate"]["architecture"]["64bit"].update(url="https://elsewhere.invalid/$version.zip")),
     "autoupdate url"),
    ("autoupdate hash not from SHA256SUMS",
     edit_scoop(lambda d: d["autoupdate"]["architecture"]["64bit"]["hash"].update(url="$baseurl/other.txt")),
     "SHA256SUMS"),
    ("zipped README links a file outside the zip", rewrite_readme("See [the manual](docs/manual.md).\n"),
     "not in the zip"),
    ("SHA256SUMS stale", lambda dist, _v: open(os.path.join(dist, "SHA256SUMS"), "w").write("0  x.zip\n"),
     "SHA256SUMS"),
]


# Fields the published formats document, with valid values: none may be refused.
ACCEPTED = [
    ("winget installer with scope, modes and per-installer fields",
     edit_yaml(INSTALLER, lambda d: (d.update(Scope="user", InstallModes=["silent"], UpgradeBehavior="install",
                                              FileExtensions=["txt"], Platform=["Windows.Desktop"]),
                                     first_installer(d).update(ReleaseDate=d["ReleaseDate"], Commands=d["Commands"],
                                                               InstallerLocale="en-US")))),
    ("winget locale with every optional text and address",
     edit_yaml(LOCALE, lambda d: d.update(PublisherSupportUrl="https://example.invalid/support",
                                          PrivacyUrl="https://example.invalid/privacy", ReleaseNotes="Fixes.",
                                          ReleaseNotesUrl="https://example.invalid/notes",
                                          CopyrightUrl="https://example.invalid/c",
                                          Documentations=[{"DocumentLabel": "Guide",
                                                           "DocumentUrl": "https://example.invalid/guide"}]))),
    ("scoop with persist, depends, suggest, notes as lines and a plain bin",
     edit_scoop(lambda d: d.update(persist="settings", depends="git", suggest={"x": "y"}, notes=["a", "b"],
                                   post_uninstall="Write-Host done"))),
    ("scoop licence as a plain identifier", edit_scoop(lambda d: d.update(license="MIT"))),
]


def released_on_github(dist, source, scratch):
    """The release packaged again with the addresses the hosted workflow
    writes for a repository on github.com; returns (dist, source) copies."""
    copy = os.path.join(scratch, "source")
    for name in ("CMakeLists.txt", "LICENSE"):
        os.makedirs(copy, exist_ok=True)
        shutil.copy(os.path.join(source, name), copy)
    shutil.copytree(os.path.join(source, "packaging"), os.path.join(copy, "packaging"))
    conf = subprocess.run([os.path.join(source, "tools", "ci", "release-location.sh"), "https://github.com",
                           "vornik/kestrola", "vornik"], capture_output=True, text=True, check=True).stdout
    with open(os.path.join(copy, "packaging", "release-location.conf"), "w", encoding="utf-8") as f:
        f.write(conf)
    exe = os.path.join(scratch, package.EXE_NAME)
    with zipfile.ZipFile(os.path.join(dist, package.zip_name(package.read_version(source)))) as archive, \
            open(exe, "wb") as f:
        f.write(archive.read(package.EXE_NAME))
    out = os.path.join(scratch, "dist")
    package.write_release(exe, copy, out)
    return out, copy


# Released on a github.com repository, whose release page lists the zip only
# through JavaScript: Scoop must look for new versions in the repository's tags.
GITHUB_CASES = [
    ("checkver scraping the release page for the zip's name",
     edit_scoop(lambda d: d.update(checkver={"url": "https://github.com/vornik/kestrola/releases/latest",
                                             "regex": r"Vornik\.Kestrola-([\d.]+)-x64\.zip"})),
     "JavaScript"),
    ("checkver of another repository", edit_scoop(lambda d: d.update(checkver={"github": "https://github.com/a/b"})),
     "checkver github"),
    ("checkver github not a repository address",
     edit_scoop(lambda d: d.update(checkver={"github": "https://github.com/vornik/kestrola/releases"})),
     "checkver github"),
]


def github_failures(dist, source):
    with tempfile.TemporaryDirectory() as scratch:
        github_dist, github_source = released_on_github(dist, source, scratch)
        problems = check_manifests.check(github_dist, github_source)
        failures = ["released on github.com: " + "; ".join(problems)] if problems else []
        with open(os.path.join(github_dist, "scoop", f"{package.SCOOP_NAME}.json"), encoding="utf-8") as f:
            checkver = json.load(f)["checkver"]
        if checkver != {"github": "https://github.com/vornik/kestrola"}:
            failures.append(f"released on github.com: checkver {checkver}, not the repository form")
        version = package.read_version(github_source)
        return failures + broken_copies.uncaught(github_dist, version, GITHUB_CASES,
                                                 lambda copy: check_manifests.check(copy, github_source))


def main():
    dist, source = sys.argv[1], sys.argv[2]
    failures = []
    problems = check_manifests.check(dist, source)
    if problems:
        failures.append("the package as written: " + "; ".join(problems))
    version = package.read_version(source)
    failures += broken_copies.uncaught(dist, version, CASES, lambda copy: check_manifests.check(copy, source))
    for name, change in ACCEPTED:
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, "dist")
            shutil.copytree(dist, copy)
            change(copy, version)
            problems = check_manifests.check(copy, source)
        if problems:
            failures.append(f"{name}: refused ({'; '.join(problems)})")
    failures += github_failures(dist, source)
    broken_copies.finish(failures, "package manifests: the written set passes (also released on github.com), "
                                   "every broken copy is caught, every documented field is accepted")


if __name__ == "__main__":
    main()
