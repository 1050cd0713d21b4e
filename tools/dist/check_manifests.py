#!/usr/bin/python3
"""Checks a release folder written by package.py.

    check_manifests.py DIST_DIR SOURCE_DIR

Each winget manifest and the Scoop manifest must satisfy its schema
(packaging/schemas), and the set must agree with the package it describes:
one identifier and version, the zip's real hash, the download address from
packaging/release-location.conf, files that exist inside the zip, and the
folder and file names the winget repository expects. Prints every problem
and exits 1 when there is one.
"""
import glob
import hashlib
import json
import os
import sys
import zipfile

import jsonschema
import yaml

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import package  # noqa: E402


def load_schemas(source):
    store = {}
    for path in glob.glob(os.path.join(source, "packaging", "schemas", "*.schema.json")):
        with open(path, encoding="utf-8") as f:
            schema = json.load(f)
        store[schema["$id"]] = schema
    return store


def schema_problems(document, schema_id, store, label):
    resolver = jsonschema.RefResolver(base_uri=schema_id, referrer=store[schema_id], store=store)
    validator = jsonschema.Draft7Validator(store[schema_id], resolver=resolver)
    return [f"{label}: {'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message}"
            for e in validator.iter_errors(document)]


def file_sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def check(dist, source):
    problems = []
    store = load_schemas(source)
    version = package.read_version(source)
    location = package.read_location(source)
    zip_name = f"{package.PACKAGE_ID}-{version}-x64.zip"
    zip_path = os.path.join(dist, zip_name)
    if not os.path.isfile(zip_path):
        return [f"no package {zip_name}"]
    digest = file_sha256(zip_path)
    with zipfile.ZipFile(zip_path) as archive:
        zip_entries = set(archive.namelist())
    url = location["DOWNLOAD_URL"].replace("{version}", version).replace("{file}", zip_name)

    for wanted in (package.EXE_NAME, "README.md", "LICENSE"):
        if wanted not in zip_entries:
            problems.append(f"zip: {wanted} missing")

    sums_path = os.path.join(dist, "SHA256SUMS")
    sums = open(sums_path, encoding="utf-8").read() if os.path.isfile(sums_path) else ""
    if f"{digest}  {zip_name}\n" not in sums:
        problems.append("SHA256SUMS: no line with the zip's hash and name")

    # winget: three manifests in manifests/<first letter>/<Publisher>/<Name>/<version>/
    folder = os.path.join(dist, package.winget_folder(version))
    kinds = {"version": f"{package.PACKAGE_ID}.yaml",
             "installer": f"{package.PACKAGE_ID}.installer.yaml",
             "defaultLocale": f"{package.PACKAGE_ID}.locale.{package.LOCALE}.yaml"}
    manifests = {}
    for kind, name in kinds.items():
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            problems.append(f"winget: {name} missing from {os.path.relpath(folder, dist)}")
            continue
        with open(path, encoding="utf-8") as f:
            document = yaml.safe_load(f)
        manifests[kind] = document
        problems += schema_problems(document, f"winget-{kind}.schema.json", store, f"winget {name}")
    extra = set(os.listdir(folder)) - set(kinds.values()) if os.path.isdir(folder) else set()
    problems += [f"winget: unexpected file {name}" for name in sorted(extra)]

    for kind, document in manifests.items():
        if not isinstance(document, dict):
            continue
        if document.get("PackageIdentifier") != package.PACKAGE_ID:
            problems.append(f"winget {kind}: PackageIdentifier is not {package.PACKAGE_ID}")
        if document.get("PackageVersion") != version:
            problems.append(f"winget {kind}: PackageVersion is not {version}")
    locale = manifests.get("defaultLocale") or {}
    if manifests.get("version", {}).get("DefaultLocale") != locale.get("PackageLocale"):
        problems.append("winget: DefaultLocale names no default locale manifest")
    installer = manifests.get("installer") or {}
    for entry in installer.get("Installers") or []:
        if str(entry.get("InstallerSha256", "")).lower() != digest:
            problems.append("winget installer: InstallerSha256 is not the zip's hash")
        if entry.get("InstallerUrl") != url:
            problems.append("winget installer: InstallerUrl is not the release download address")
    for nested in installer.get("NestedInstallerFiles") or []:
        if nested.get("RelativeFilePath") not in zip_entries:
            problems.append(f"winget installer: {nested.get('RelativeFilePath')} is not in the zip")

    scoop_path = os.path.join(dist, "scoop", f"{package.SCOOP_NAME}.json")
    if not os.path.isfile(scoop_path):
        problems.append("scoop: manifest missing")
    else:
        with open(scoop_path, encoding="utf-8") as f:
            scoop = json.load(f)
        problems += schema_problems(scoop, "scoop.schema.json", store, "scoop")
        resource = (scoop.get("architecture") or {}).get("64bit") or {}
        if str(resource.get("hash", "")).lower().removeprefix("sha256:") != digest:
            problems.append("scoop: hash is not the zip's hash")
        if resource.get("url") != url:
            problems.append("scoop: url is not the release download address")
        if scoop.get("version") != version:
            problems.append(f"scoop: version is not {version}")
        if scoop.get("homepage") != location["HOMEPAGE"]:
            problems.append("scoop: homepage is not the release home page")
        for shortcut in scoop.get("shortcuts") or []:
            if shortcut and shortcut[0] not in zip_entries:
                problems.append(f"scoop: shortcut target {shortcut[0]} is not in the zip")
    return problems


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_manifests.py DIST_DIR SOURCE_DIR")
    problems = check(sys.argv[1], sys.argv[2])
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print("package manifests: ok")


if __name__ == "__main__":
    main()
