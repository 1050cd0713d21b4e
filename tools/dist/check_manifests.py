#!/usr/bin/python3
"""Checks a release folder written by package.py.

    check_manifests.py DIST_DIR SOURCE_DIR

Each winget manifest and the Scoop manifest must satisfy its schema
(packaging/schemas, written from the published winget 1.6.0 and Scoop
schemas), and the set must agree with the package it describes: one
identifier and version (the project's, also in the executable's version
block), the zip's real hash, the addresses from
packaging/release-location.conf, files that exist inside the zip, one command
alias, Scoop's update rules that find this very release again, and the
folder and file names the winget repository expects. Prints every problem
and exits 1 when there is one.
"""
import datetime
import glob
import hashlib
import json
import os
import re
import struct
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
    validator = jsonschema.Draft7Validator(store[schema_id], resolver=resolver,
                                           format_checker=jsonschema.FormatChecker())
    return [f"{label}: {'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message}"
            for e in validator.iter_errors(document)]


def file_sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def exe_version(image):
    """The file version of an executable's version block, as "a.b.c", or None."""
    at = image.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    most, least = struct.unpack_from("<II", image, at + 8)
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}"


def version_tuple(text):
    return tuple(int(part) for part in text.split("."))


def check(dist, source):
    problems = []
    store = load_schemas(source)
    version = package.read_version(source)
    location = package.read_location(source)
    zip_name = package.zip_name(version)
    zip_path = os.path.join(dist, zip_name)
    if not os.path.isfile(zip_path):
        return [f"no package {zip_name}"]
    digest = file_sha256(zip_path)
    with zipfile.ZipFile(zip_path) as archive:
        zip_entries = set(archive.namelist())
        contents = {name: archive.read(name) for name in zip_entries}
    url = package.download_url(location, version, zip_name)

    for wanted in (package.EXE_NAME, package.USER_README, package.LICENSE_FILE):
        if wanted not in zip_entries:
            problems.append(f"zip: {wanted} missing")
    if package.EXE_NAME in contents and exe_version(contents[package.EXE_NAME]) != version:
        problems.append(f"zip: the executable's version block says {exe_version(contents[package.EXE_NAME])}, "
                        f"not {version}")
    # The zipped README is read from the unpacked folder: whatever it links
    # must be in the zip.
    readme = contents.get(package.USER_README, b"").decode("utf-8", "replace")
    for target in re.findall(r"\]\(([^)#]+)", readme) + re.findall(r"\b(docs/\S+)", readme):
        if not re.match(r"[a-z]+://", target) and target not in zip_entries:
            problems.append(f"zip: {package.USER_README} links {target}, which is not in the zip")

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
    # winget's own validation: an archive names the installer inside it.
    for entry in installer.get("Installers") or [{}]:
        merged = dict(installer, **entry)
        if merged.get("InstallerType") == "zip":
            for key in ("NestedInstallerType", "NestedInstallerFiles"):
                if not merged.get(key):
                    problems.append(f"winget installer: a zip installer needs {key}")
    aliases = set()
    for nested in installer.get("NestedInstallerFiles") or []:
        if nested.get("RelativeFilePath") not in zip_entries:
            problems.append(f"winget installer: {nested.get('RelativeFilePath')} is not in the zip")
        if nested.get("PortableCommandAlias"):
            aliases.add(nested["PortableCommandAlias"])
    if aliases != {package.COMMAND} or installer.get("Commands") != [package.COMMAND]:
        problems.append(f"winget installer: PortableCommandAlias and Commands are not [{package.COMMAND}]")
    minimum = str(installer.get("MinimumOSVersion") or "0")
    if re.fullmatch(r"[0-9]+(\.[0-9]+){0,3}", minimum) and \
            version_tuple(minimum) < version_tuple(package.MINIMUM_OS_VERSION):
        problems.append(f"winget installer: MinimumOSVersion {minimum} is below {package.MINIMUM_OS_VERSION}, "
                        "the first Windows 10 with GetDpiForWindow")
    epoch = os.environ.get("SOURCE_DATE_EPOCH", "")
    if epoch.isdigit():
        day = datetime.datetime.fromtimestamp(int(epoch), tz=datetime.timezone.utc).date().isoformat()
        if str(installer.get("ReleaseDate")) != day:
            problems.append(f"winget installer: ReleaseDate is not {day}, the day of SOURCE_DATE_EPOCH")
    if locale:
        if locale.get("PackageName") == package.PACKAGE_ID:
            problems.append("winget locale: PackageName is the identifier, not a display name")
        for key, wanted in (("PackageUrl", location["HOMEPAGE"]), ("PublisherUrl", location["PUBLISHER_URL"]),
                            ("LicenseUrl", location["LICENSE_URL"])):
            if locale.get(key) != wanted:
                problems.append(f"winget locale: {key} is not the address in release-location.conf")
        copyright_line, _ = package.read_copyright(source)
        if locale.get("Copyright") != copyright_line:
            problems.append("winget locale: Copyright is not the line in LICENSE")
        for key in ("Moniker", "Author", "InstallationNotes"):
            if not locale.get(key):
                problems.append(f"winget locale: {key} missing")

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
        if not scoop.get("shortcuts"):
            problems.append("scoop: no Start-menu shortcut")
        if not scoop.get("description"):
            problems.append("scoop: description missing")
        if not scoop.get("pre_uninstall"):
            problems.append("scoop: no pre_uninstall to stop the running program")
        bins = scoop.get("bin") or []
        bins = [bins] if isinstance(bins, str) else bins
        bin_pairs = [[b] if isinstance(b, str) else b for b in bins]
        for pair in bin_pairs:
            if pair and pair[0] not in zip_entries:
                problems.append(f"scoop: bin target {pair[0]} is not in the zip")
        if [pair[1] if len(pair) > 1 else None for pair in bin_pairs] != [package.COMMAND]:
            problems.append(f"scoop: bin alias is not the winget command {package.COMMAND}")
        problems += scoop_update_problems(scoop, version, url, zip_name, location)
    return problems


# Scoop's version pattern for a repository's latest release: the tag, with
# or without its "v" (bin/checkver.ps1).
SCOOP_GITHUB_TAG = r"/releases/tag/(?:v|V)?([\d.]+)"
SCOOP_GITHUB_REPOSITORY = r"https://(www\.)?github\.com/[\w.-]+/[\w.-]+/?"


def scoop_update_problems(scoop, version, url, zip_name, location):
    """checkver must find this release's version where Scoop looks: the tag of
    the repository's latest release, or the zip's name on the home page (not
    on a repository's release page, whose file list is not in its HTML);
    autoupdate must give back this release's address and its SHA256SUMS."""
    problems = []
    checkver = scoop.get("checkver") or {}
    repository = package.github_repository(location)
    if isinstance(checkver, dict) and "github" in checkver:
        if not re.fullmatch(SCOOP_GITHUB_REPOSITORY, str(checkver["github"])):
            problems.append("scoop: checkver github is not a github.com repository address")
        elif checkver["github"].rstrip("/") != repository:
            problems.append("scoop: checkver github is not the repository the zips are released in")
        tag = re.search(r"/releases/download/([^/]+)/", url)
        found = tag and re.search(SCOOP_GITHUB_TAG, "/releases/tag/" + tag.group(1))
        if not found or found.group(1) != version:
            problems.append(f"scoop: checkver does not read version {version} from the release's tag")
        return problems + autoupdate_problems(scoop, version, url)
    if repository:
        problems.append("scoop: checkver reads the repository's release page, which lists the zip only through "
                        "JavaScript: use the repository form (\"github\")")
    pattern = checkver.get("regex") or checkver.get("re") if isinstance(checkver, dict) else checkver
    try:
        found = re.search(pattern or "(?!)", zip_name)
    except re.error as error:
        found = None
        problems.append(f"scoop: checkver regex does not compile: {error}")
    if not found or not found.groups() or found.group(1) != version:
        problems.append(f"scoop: checkver does not read version {version} from {zip_name}")
    return problems + autoupdate_problems(scoop, version, url)


def autoupdate_problems(scoop, version, url):
    problems = []
    update = ((scoop.get("autoupdate") or {}).get("architecture") or {}).get("64bit") or {}
    if str(update.get("url", "")).replace("$version", version) != url:
        problems.append("scoop: autoupdate url does not give this release's download address")
    hash_url = str((update.get("hash") or {}).get("url", "")).replace("$baseurl", url.rsplit("/", 1)[0])
    if hash_url != url.rsplit("/", 1)[0] + "/SHA256SUMS":
        problems.append("scoop: autoupdate hash is not read from the SHA256SUMS beside the zip")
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
