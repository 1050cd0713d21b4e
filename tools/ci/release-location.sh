#!/usr/bin/env bash
# Prints packaging/release-location.conf for releases published on the
# release page of a repository on a code host:
#   tools/ci/release-location.sh SERVER OWNER/NAME OWNER
# (the workflow passes its own server, repository and owner). Tags are
# "v" followed by the version.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: $0 SERVER OWNER/NAME OWNER" >&2; exit 2; }
server=${1%/} repo=$2 owner=$3
cat <<CONF
# Written by tools/ci/release-location.sh for $server/$repo.
DOWNLOAD_URL=$server/$repo/releases/download/v{version}/{file}
HOMEPAGE=$server/$repo/releases/latest
PUBLISHER_URL=$server/$owner
LICENSE_URL=$server/$repo/blob/HEAD/LICENSE
CONF
