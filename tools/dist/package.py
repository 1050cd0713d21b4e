#!/usr/bin/python3
"""Release package: the portable zip, SHA256SUMS and the package manifests.

    SOURCE_DATE_EPOCH=<commit time> package.py --exe PATH --source DIR --out DIR

Writes into the output folder:
    Vornik.Kestrola-<version>-x64.zip   executable, README.txt, LICENSE.txt,
                                         THIRD-PARTY-NOTICES.txt
    SHA256SUMS                           sha256sum format
    winget/manifests/v/Vornik/Kestrola/<version>/...   portable manifest set
    scoop/vornik-kestrola.json

The same inputs give the same bytes: entries sorted, their times the release
time, fixed modes. The version is the CMake project version (CMakeLists.txt),
the release date the day of SOURCE_DATE_EPOCH (the commit time), the
addresses come from packaging/release-location.conf.
"""
import argparse
import datetime
import hashlib
import json
import os
import re
import sys
import zipfile

import yaml

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import companion_files  # noqa: E402

PACKAGE_ID = "Vornik.Kestrola"
PACKAGE_NAME = "Vornik Kestrola"
PUBLISHER = "Vornik"
EXE_NAME = "Vornik.Kestrola.exe"
COMMAND = "kestrola"
SCOOP_NAME = "vornik-kestrola"
MANIFEST_VERSION = "1.6.0"
LOCALE = "en-US"
LICENSE_ID = "MIT"
# The exe imports GetDpiForWindow, which Windows 10 has from version 1607 on.
MINIMUM_OS_VERSION = "10.0.14393.0"
# The user README in the zip: its text names only files the zip holds.
USER_README = companion_files.README_FILE
LICENSE_FILE = companion_files.LICENSE_FILE
SHORT_DESCRIPTION = "Shows the keyboard layout indicator on every secondary taskbar."
DESCRIPTION = (
    "Windows shows the keyboard layout (input language) indicator only on the primary "
    "taskbar. Vornik.Kestrola repeats it, in the same text, font and colour, on every "
    "secondary taskbar; a click there switches the layout, a right click opens its menu.")
# Neither package manager can replace a running executable, and with
# "Start with Windows" on the program always runs.
BEFORE_UPGRADING = "Before upgrading: run 'kestrola --quit', or right-click an overlay and choose 'Exit'."
# winget makes the 'kestrola' alias only as administrator or with Developer
# Mode; otherwise it puts the folder on PATH, where the executable's own name
# is the command.
WINGET_BEFORE_UPGRADING = ("Before upgrading: run 'kestrola --quit' ('Vornik.Kestrola --quit' where winget could not "
                           "create the kestrola command), or right-click an overlay and choose 'Exit'.")
INSTALLATION_NOTES = (
    "Vornik.Kestrola has no window: its overlays on the secondary taskbars are the program. "
    + WINGET_BEFORE_UPGRADING + " "
    "Before `winget uninstall Vornik.Kestrola`, right-click an overlay, turn 'Start with Windows' "
    "off and choose 'Exit'. In winget's folder the program's own 'Uninstall...' command removes "
    "only its autostart entry, settings and report, and names the winget command for the rest.")
SCOOP_NOTES = ("Right-click an overlay on a secondary taskbar for the menu. "
               + BEFORE_UPGRADING + " "
               "'scoop uninstall vornik-kestrola' stops the program and removes its autostart entry and settings; "
               "in Scoop's folder the program's own 'Uninstall...' command leaves the files to Scoop.")

# The running instance quits on this message posted to its hidden top-level
# window; the uninstall stops only a copy started from the app's own folder.
REMOTE_QUIT_MESSAGE = 0x8002
MAIN_WINDOW_CLASS = "Vornik.Kestrola.Main"
AUTOSTART_VALUE = "Vornik.Kestrola"
SETTINGS_KEY = "Software\\Vornik.Kestrola"
# The earliest time a zip entry can hold.
ZIP_EARLIEST = datetime.datetime(1980, 1, 1, tzinfo=datetime.timezone.utc)
ZIP_MODE = 0o100644


def read_version(source):
    with open(os.path.join(source, "CMakeLists.txt"), encoding="utf-8") as f:
        found = re.search(r"^project\(\s*\S+\s+VERSION\s+([0-9]+\.[0-9]+\.[0-9]+)\b", f.read(), re.M)
    if not found:
        sys.exit("package: no project(... VERSION x.y.z ...) in CMakeLists.txt")
    return found.group(1)


def read_copyright(source):
    """The licence's copyright line and the holder it names."""
    with open(os.path.join(source, "LICENSE"), encoding="utf-8") as f:
        for line in f:
            found = re.match(r"Copyright \(c\) [0-9]{4}(?:-[0-9]{4})? (.+)$", line.strip())
            if found:
                return line.strip(), found.group(1)
    sys.exit("package: no copyright line in LICENSE")


def release_time():
    """The commit time from SOURCE_DATE_EPOCH, as a UTC datetime."""
    value = os.environ.get("SOURCE_DATE_EPOCH", "")
    if not value.isdigit():
        sys.exit("package: SOURCE_DATE_EPOCH (the release commit's time in seconds) is not set")
    return datetime.datetime.fromtimestamp(int(value), tz=datetime.timezone.utc)


def read_location(source):
    values = {}
    with open(os.path.join(source, "packaging", "release-location.conf"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                key, _, value = line.partition("=")
                values[key.strip()] = value.strip()
    for key in ("DOWNLOAD_URL", "HOMEPAGE", "PUBLISHER_URL", "LICENSE_URL"):
        if not values.get(key):
            sys.exit(f"package: {key} missing from packaging/release-location.conf")
    return values


def zip_name(version):
    return f"{PACKAGE_ID}-{version}-x64.zip"


def download_url(location, version, file):
    return location["DOWNLOAD_URL"].replace("{version}", version).replace("{file}", file)


# A download address on a github.com repository's release page, tagged "v"
# and the version.
GITHUB_DOWNLOAD = re.compile(r"(https://github\.com/[\w.-]+/[\w.-]+)/releases/download/v\{version\}/\{file\}")


def github_repository(location):
    """The github.com repository whose releases hold the zips, or None when
    they are published elsewhere."""
    found = GITHUB_DOWNLOAD.fullmatch(location["DOWNLOAD_URL"])
    return found.group(1) if found else None


def scoop_checkver(location):
    """How Scoop finds a newer version. A repository's release page lists its
    files only through JavaScript, so no pattern finds the zip's name there:
    Scoop asks the repository for its latest release and reads the version
    from the tag. Published elsewhere, the home page names the current zip."""
    repository = github_repository(location)
    if repository:
        return {"github": repository}
    return {"url": location["HOMEPAGE"], "regex": re.escape(PACKAGE_ID) + r"-([\d.]+)-x64\.zip"}


def write_zip(path, entries, when):
    """entries: (name in the zip, bytes); when: the entries' time."""
    when = max(when, ZIP_EARLIEST)
    stamp = (when.year, when.month, when.day, when.hour, when.minute, when.second - when.second % 2)
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, data in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below is read
            info.external_attr = ZIP_MODE << 16
            archive.writestr(info, data, compresslevel=9)


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def yaml_document(kind, fields):
    header = f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{MANIFEST_VERSION}.schema.json\n\n"
    return header + yaml.safe_dump(fields, sort_keys=False, allow_unicode=True, width=1000)


def winget_manifests(version, location, digest, released, source):
    copyright_line, holder = read_copyright(source)
    common = {"PackageIdentifier": PACKAGE_ID, "PackageVersion": version}
    version_manifest = dict(common, DefaultLocale=LOCALE, ManifestType="version",
                            ManifestVersion=MANIFEST_VERSION)
    installer = dict(common,
                     InstallerType="zip",
                     NestedInstallerType="portable",
                     NestedInstallerFiles=[{"RelativeFilePath": EXE_NAME,
                                            "PortableCommandAlias": COMMAND}],
                     MinimumOSVersion=MINIMUM_OS_VERSION,
                     Commands=[COMMAND],
                     ReleaseDate=released.date().isoformat(),
                     Installers=[{"Architecture": "x64",
                                  "InstallerUrl": download_url(location, version, zip_name(version)),
                                  "InstallerSha256": digest.upper()}],
                     ManifestType="installer",
                     ManifestVersion=MANIFEST_VERSION)
    locale = dict(common,
                  PackageLocale=LOCALE,
                  Publisher=PUBLISHER,
                  PublisherUrl=location["PUBLISHER_URL"],
                  Author=holder,
                  PackageName=PACKAGE_NAME,
                  PackageUrl=location["HOMEPAGE"],
                  License=LICENSE_ID,
                  LicenseUrl=location["LICENSE_URL"],
                  Copyright=copyright_line,
                  ShortDescription=SHORT_DESCRIPTION,
                  Description=DESCRIPTION,
                  Moniker=COMMAND,
                  Tags=["keyboard-layout", "input-language", "multi-monitor", "taskbar"],
                  InstallationNotes=INSTALLATION_NOTES,
                  ManifestType="defaultLocale",
                  ManifestVersion=MANIFEST_VERSION)
    return {
        f"{PACKAGE_ID}.yaml": yaml_document("version", version_manifest),
        f"{PACKAGE_ID}.installer.yaml": yaml_document("installer", installer),
        f"{PACKAGE_ID}.locale.{LOCALE}.yaml": yaml_document("defaultLocale", locale),
    }


def winget_folder(version):
    publisher, name = PACKAGE_ID.split(".", 1)
    return os.path.join("winget", "manifests", publisher[0].lower(), publisher, name, version)


# PowerShell run by `scoop uninstall` and `scoop update` before the app's
# files go. Scoop cannot remove a running program: `scoop uninstall` looks for
# one right after this script, so the script stops it; `scoop update` looks
# before the script and skips the app while it runs (the notes tell the user
# to end it first). Only a copy started from this app's own folder is
# stopped: first asked to quit the way the program's own uninstall asks it,
# then, if it has not ended within 5 s, ended and waited for. On uninstall
# only (an update keeps them): the autostart entry when it starts a copy in
# this app's folder (the folder's name ends in a backslash, so that a sibling
# such as vornik-kestrola-beta does not count), and the settings, as the
# program's own uninstall removes them.
SCOOP_PRE_UNINSTALL = [
    "$appFolder = Split-Path $dir -Parent",
    "$running = @(Get-Process -Name '%(process)s' -ErrorAction SilentlyContinue | "
    "Where-Object { $_.Path -and $_.Path.StartsWith(\"$appFolder\\\", [StringComparison]::OrdinalIgnoreCase) })",
    "if ($running.Count -gt 0) {",
    "    Add-Type -Namespace VornikKestrola -Name User32 -MemberDefinition @'",
    "[DllImport(\"user32.dll\", CharSet = CharSet.Unicode)] public static extern IntPtr FindWindowW(string className, string title);",
    "[DllImport(\"user32.dll\")] public static extern uint GetWindowThreadProcessId(IntPtr window, out uint processId);",
    "[DllImport(\"user32.dll\")] public static extern bool PostMessageW(IntPtr window, uint message, IntPtr w, IntPtr l);",
    "'@",
    "    $window = [VornikKestrola.User32]::FindWindowW('%(window_class)s', '%(title)s')",
    "    $owner = [uint32]0",
    "    if ($window -ne [IntPtr]::Zero -and [VornikKestrola.User32]::GetWindowThreadProcessId($window, [ref]$owner) -and "
    "$running.Id -contains $owner) {",
    "        [void][VornikKestrola.User32]::PostMessageW($window, %(message)s, [IntPtr]::Zero, [IntPtr]::Zero)",
    "    }",
    "    try { $running | Wait-Process -Timeout 5 -ErrorAction Stop } catch { }",
    "    $running | Where-Object { -not $_.HasExited } | Stop-Process -Force -ErrorAction SilentlyContinue",
    "    try { $running | Wait-Process -Timeout 5 -ErrorAction Stop } catch { }",
    "}",
    "if ($cmd -eq 'uninstall') {",
    "    $run = 'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Run'",
    "    $command = (Get-ItemProperty -Path $run -Name '%(value)s' -ErrorAction SilentlyContinue).'%(value)s'",
    "    if ($command -and $command.Trim('\"').StartsWith(\"$appFolder\\\", [StringComparison]::OrdinalIgnoreCase)) {",
    "        Remove-ItemProperty -Path $run -Name '%(value)s' -ErrorAction SilentlyContinue",
    "        Remove-ItemProperty -Path 'HKCU:\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run' "
    "-Name '%(value)s' -ErrorAction SilentlyContinue",
    "    }",
    "    Remove-Item -Path 'HKCU:\\%(settings_key)s' -Recurse -ErrorAction SilentlyContinue",
    "}",
]


def scoop_manifest(version, location, digest):
    parameters = {"process": os.path.splitext(EXE_NAME)[0], "window_class": MAIN_WINDOW_CLASS,
                  "title": PACKAGE_ID, "message": f"0x{REMOTE_QUIT_MESSAGE:04X}", "value": AUTOSTART_VALUE,
                  "settings_key": SETTINGS_KEY}
    autoupdate_zip = download_url(location, "$version", zip_name("$version"))
    manifest = {
        "version": version,
        "description": SHORT_DESCRIPTION,
        "homepage": location["HOMEPAGE"],
        "license": {"identifier": LICENSE_ID, "url": location["LICENSE_URL"]},
        "notes": SCOOP_NOTES,
        "architecture": {"64bit": {"url": download_url(location, version, zip_name(version)), "hash": digest}},
        "bin": [[EXE_NAME, COMMAND]],
        "shortcuts": [[EXE_NAME, PACKAGE_NAME]],
        "pre_uninstall": [line % parameters for line in SCOOP_PRE_UNINSTALL],
        "checkver": scoop_checkver(location),
        "autoupdate": {"architecture": {"64bit": {
            "url": autoupdate_zip,
            "hash": {"url": "$baseurl/SHA256SUMS", "regex": "$sha256\\s+\\*?$basename"}}}},
    }
    return json.dumps(manifest, indent=4) + "\n"


def write_release(exe, source, out):
    """Writes the zip, SHA256SUMS and the manifests into `out`; returns the
    zip's path and hash."""
    version = read_version(source)
    location = read_location(source)
    released = release_time()
    name = zip_name(version)
    os.makedirs(out, exist_ok=True)
    zip_path = os.path.join(out, name)
    with open(exe, "rb") as f:
        entries = [(EXE_NAME, f.read())]
    entries += companion_files.companion_files(source).items()
    write_zip(zip_path, entries, released)
    digest = sha256(zip_path)
    write_text(os.path.join(out, "SHA256SUMS"), f"{digest}  {name}\n")

    folder = os.path.join(out, winget_folder(version))
    for file, text in winget_manifests(version, location, digest, released, source).items():
        write_text(os.path.join(folder, file), text)
    write_text(os.path.join(out, "scoop", f"{SCOOP_NAME}.json"), scoop_manifest(version, location, digest))
    return zip_path, digest


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    zip_path, digest = write_release(args.exe, args.source, args.out)
    print(f"{zip_path}\n{digest}")


if __name__ == "__main__":
    main()
