#!/usr/bin/env bash
# Starts the local lab in the background: the web service on 127.0.0.1:8765
# and the FTP server on 127.0.0.1:2121 (root build/lab/ftp with "orders").
# The web service serves the splash and banner the build drew for the lab
# (build/resources/lab).
# A lab that already answers on those ports is reused. Returns once both
# ports answer. Logs: build/lab/web.log, build/lab/ftp.log.
set -euo pipefail
cd "$(dirname "$0")/../.."

WEB_PORT=8765
FTP_PORT=2121
# Local test credentials; the web service hands them out scrambled.
FTP_USER=lumora
FTP_PASS=Foto2024
LAB="$PWD/build/lab"
PY=/usr/bin/python3

mkdir -p "$LAB/ftp/orders" "$LAB/web"

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

if ! answers "$WEB_PORT"; then
  setsid "$PY" tools/lab/webservice.py --port "$WEB_PORT" --ftp-port "$FTP_PORT" \
    --ftp-user "$FTP_USER" --ftp-password "$FTP_PASS" \
    --log "$LAB/web.log" --data "$LAB/web" --pictures "$PWD/build/resources/lab" \
    >"$LAB/web.out" 2>&1 </dev/null &
  echo $! >"$LAB/web.pid"
fi

if ! answers "$FTP_PORT"; then
  if [ -f tools/lab/ftpserver.py ]; then
    setsid "$PY" tools/lab/ftpserver.py --root "$LAB/ftp" --user "$FTP_USER" \
      --password "$FTP_PASS" --port "$FTP_PORT" --log "$LAB/ftp.log" \
      >"$LAB/ftp.out" 2>&1 </dev/null &
  else
    setsid "$PY" -m pyftpdlib -i 127.0.0.1 -p "$FTP_PORT" -u "$FTP_USER" -P "$FTP_PASS" \
      -w -d "$LAB/ftp" >"$LAB/ftp.out" 2>&1 </dev/null &
  fi
  echo $! >"$LAB/ftp.pid"
fi

for _ in $(seq 100); do
  if answers "$WEB_PORT" && answers "$FTP_PORT"; then
    echo "Local lab: web http://127.0.0.1:$WEB_PORT/  ftp 127.0.0.1:$FTP_PORT"
    exit 0
  fi
  sleep 0.1
done
echo "The local lab did not start; see $LAB/web.out and $LAB/ftp.out" >&2
exit 1
