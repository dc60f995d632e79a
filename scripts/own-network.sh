# Sourced by the scripts that serve port 443 on a loopback address (the demo's
# transfer step, the transfer benchmark). Port 443 needs root: otherwise the
# calling script runs again inside a user and network namespace of its own,
# where it is root over a private loopback.
#
#   enter_own_network "$0" "$@" || echo "skipped: $own_network_missing"
#
# Returns when the script may serve port 443 (bringing up the namespace's
# loopback first); re-executes the script in a new namespace when that is
# possible; otherwise returns 1 with the reason in $own_network_missing.
enter_own_network() {
  if [ -n "${TW_OWN_NETWORK:-}" ]; then
    # A new network namespace starts with its loopback down.
    python3 - <<'PY'
import fcntl, socket, struct
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
flags = struct.unpack("16sh", fcntl.ioctl(s, 0x8913, struct.pack("16sh", b"lo", 0))[:18])[1]
fcntl.ioctl(s, 0x8914, struct.pack("16sh", b"lo", flags | 1))
PY
    return 0
  fi
  [ "$(id -u)" -eq 0 ] && return 0
  if unshare --user --map-root-user --net true 2>/dev/null; then
    exec unshare --user --map-root-user --net env TW_OWN_NETWORK=1 bash "$@"
  fi
  own_network_missing="port 443 needs root, and this system offers no user namespace to run in \
(unshare --user --map-root-user --net failed)"
  return 1
}
