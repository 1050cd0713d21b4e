#!/usr/bin/python3
"""Release package: the portable zip, SHA256SUMS and the package manifests.

    package.py --exe PATH --source DIR --out DIR

Writes into the output folder:
    Vornik.Kestrola-<version>-x64.zip   executable, README.md, LICENSE
    SHA256SUMS                           sha256sum format
    winget/manifests/v/Vornik/Kestrola/<version>/...   portable manifest set
    scoop/vornik-kestrola.json

The same inputs give the same bytes: entries sorted, fixed times and modes.
The version comes from the executable's version block (res/app.rc), the
addresses from packaging/release-location.conf.
"""
import argparse
import hashlib
import json
import os
import re
import sys
import zipfile

import yaml

PACKAGE_ID = "Vornik.Kestrola"
EXE_NAME = "Vornik.Kestrola.exe"
SCOOP_NAME = "vornik-kestrola"
MANIFEST_VERSION = "1.6.0"
LOCALE = "en-US"
LICENSE_ID = "MIT"
SHORT_DESCRIPTION = "Shows the keyboard layout indicator on every secondary taskbar."
DESCRIPTION = (
    "Windows shows the keyboard layout (input language) indicator only on the primary "
    "taskbar. Vornik.Kestrola repeats it, in the same text, font and colour, on every "
    "secondary taskbar; a click there switches the layout, a right click opens its menu.")
# The zip's entries carry this time (the earliest a zip can hold) and mode.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)
ZIP_MODE = 0o100644


def read_version(source):
    with open(os.path.join(source, "res", "app.rc"), encoding="utf-8") as f:
        found = re.search(r'VALUE\s+"ProductVersion",\s*"([0-9]+(?:\.[0-9]+){1,3})"', f.read())
    if not found:
        sys.exit("package: no ProductVersion in res/app.rc")
    return found.group(1)


def read_location(source):
    values = {}
    with open(os.path.join(source, "packaging", "release-location.conf"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                key, _, value = line.partition("=")
                values[key.strip()] = value.strip()
    for key in ("DOWNLOAD_URL", "HOMEPAGE"):
        if not values.get(key):
            sys.exit(f"package: {key} missing from packaging/release-location.conf")
    return values


def write_zip(path, entries):
    """entries: (name in the zip, file on disk)."""
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, source in sorted(entries):
            info = zipfile.ZipInfo(name, date_time=ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the mode below is read
            info.external_attr = ZIP_MODE << 16
            with open(source, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)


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


def winget_manifests(version, url, digest):
    common = {"PackageIdentifier": PACKAGE_ID, "PackageVersion": version}
    version_manifest = dict(common, DefaultLocale=LOCALE, ManifestType="version",
                            ManifestVersion=MANIFEST_VERSION)
    installer = dict(common,
                     InstallerType="zip",
                     NestedInstallerType="portable",
                     NestedInstallerFiles=[{"RelativeFilePath": EXE_NAME,
                                            "PortableCommandAlias": "kestrola"}],
                     MinimumOSVersion="10.0.0.0",
                     Installers=[{"Architecture": "x64", "InstallerUrl": url,
                                  "InstallerSha256": digest.upper()}],
                     ManifestType="installer",
                     ManifestVersion=MANIFEST_VERSION)
    locale = dict(common,
                  PackageLocale=LOCALE,
                  Publisher="Vornik",
                  PackageName=PACKAGE_ID,
                  License=LICENSE_ID,
                  ShortDescription=SHORT_DESCRIPTION,
                  Description=DESCRIPTION,
                  Tags=["keyboard-layout", "multi-monitor", "taskbar"],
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


def scoop_manifest(version, url, digest, homepage):
    manifest = {
        "version": version,
        "description": SHORT_DESCRIPTION,
        "homepage": homepage,
        "license": LICENSE_ID,
        "architecture": {"64bit": {"url": url, "hash": digest}},
        "shortcuts": [[EXE_NAME, PACKAGE_ID]],
        "notes": "Turn 'Start with Windows' off in the program's menu before uninstalling.",
    }
    return json.dumps(manifest, indent=4) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    version = read_version(args.source)
    location = read_location(args.source)
    zip_name = f"{PACKAGE_ID}-{version}-x64.zip"
    os.makedirs(args.out, exist_ok=True)
    zip_path = os.path.join(args.out, zip_name)
    write_zip(zip_path, [(EXE_NAME, args.exe),
                         ("README.md", os.path.join(args.source, "README.md")),
                         ("LICENSE", os.path.join(args.source, "LICENSE"))])
    digest = sha256(zip_path)
    write_text(os.path.join(args.out, "SHA256SUMS"), f"{digest}  {zip_name}\n")

    url = location["DOWNLOAD_URL"].replace("{version}", version).replace("{file}", zip_name)
    folder = os.path.join(args.out, winget_folder(version))
    for name, text in winget_manifests(version, url, digest).items():
        write_text(os.path.join(folder, name), text)
    write_text(os.path.join(args.out, "scoop", f"{SCOOP_NAME}.json"),
               scoop_manifest(version, url, digest, location["HOMEPAGE"]))
    print(f"{zip_path}\n{digest}")


if __name__ == "__main__":
    main()
