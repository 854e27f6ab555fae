# A port on 127.0.0.1 that nothing answers on, below the range the kernel
# hands out as the source ports of outgoing connections: a port from that
# range can be taken by any connection made before the server binds it.
free_port() {
  local low high port
  read -r low high </proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || low=32768
  [ "$low" -gt 11024 ] || low=32768
  while :; do
    port=$((10000 + RANDOM % (low - 10000)))
    (: </dev/tcp/127.0.0.1/$port) 2>/dev/null || break
  done
  echo "$port"
}
