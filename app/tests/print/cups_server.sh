#!/bin/sh
# A private print server for the printing tests: cupsd in a temporary
# folder, on a Unix socket only, with queues that write to files.
#   cups_server.sh start DIR PPD_DIR   (DIR is created; the pid goes to DIR/cupsd.pid)
#   cups_server.sh stop DIR
set -eu
cmd=$1 dir=$2
case $cmd in
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    pid=$(cat "$dir/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    # The scheduler writes its cache files as it shuts down: wait for it to
    # be gone (up to 10 s) before the folder is removed under it.
    i=0
    while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
      sleep 0.1
      i=$((i + 1))
    done
    rm -f "$dir/cupsd.pid"
  fi
  rm -rf "$dir"
  exit 0 ;;
start) ppds=$3 ;;
*) echo "usage: $0 start DIR PPD_DIR | stop DIR" >&2; exit 2 ;;
esac

rm -rf "$dir"
mkdir -p "$dir/bin/backend" "$dir/bin/filter" "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/state/certs" "$dir/log" "$dir/out" "$dir/home"
# Filters run as lp: they must reach the spool and the output folder.
chmod 755 "$dir" "$dir/spool" "$dir/out"
chmod 1777 "$dir/spool/tmp"
chmod 777 "$dir/out"
sock="$dir/cups.sock"
cat > "$dir/etc/cupsd.conf" <<CONF
Listen $sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
DefaultEncryption Never
LogLevel warn
MaxCopies 32767
MaxLogSize 0
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$dir/etc/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
DataDir /usr/share/cups
ServerBin $dir/bin
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
CONF
cp /usr/share/cups/mime/mime.types "$dir/etc/"
# The scheduler runs nothing for a file: queue whose filters all pass
# through, so the queues write through a backend of our own: the job's
# bytes, untouched, into the file the device URI names.
cat > "$dir/bin/backend/kvfile" <<'SH'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct kvfile "Unknown" "Test file queue"'; exit 0; }
out=${DEVICE_URI#kvfile://}
if [ $# -ge 6 ]; then cat "$6" > "$out"; else cat > "$out"; fi
SH
chmod 755 "$dir/bin/backend/kvfile"
# Filters and backends start through the scheduler's own helper.
ln -s /usr/lib/cups/daemon "$dir/bin/daemon"
[ -f /usr/share/cups/mime/mime.convs ] && cp /usr/share/cups/mime/mime.convs "$dir/etc/" || : > "$dir/etc/mime.convs"

cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" > "$dir/log/cupsd.out" 2>&1 &
echo $! > "$dir/cupsd.pid"
export CUPS_SERVER="$sock"
i=0
# lpstat -r answers 0 whether or not the scheduler runs: read its words.
until [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; do
  i=$((i + 1))
  if [ $i -gt 400 ]; then echo "cupsd did not start" >&2; cat "$dir/log/"* >&2 || true; exit 1; fi
  sleep 0.05
done

# lpadmin warns that PPD drivers are deprecated: keep its words in the log
# and show them only when it fails.
admin() {
  lpadmin "$@" 2>> "$dir/log/lpadmin.err" || { echo "lpadmin $* failed" >&2; cat "$dir/log/"* >&2 || true; exit 1; }
}
# The default queue sorts last, so that listing must move it to the front.
admin -p kv-pdf -E -v "kvfile://$dir/out/kv-pdf.out" -P "$ppds/test-pdf.ppd"
admin -p kv-raw -E -v "kvfile://$dir/out/kv-raw.out"
admin -p kv-reject -E -v "kvfile://$dir/out/kv-reject.out" -P "$ppds/test-pdf.ppd"
cupsreject -r "Closed for the test" kv-reject
admin -p kv-mono -E -v "kvfile://$dir/out/kv-mono.out" -P "$ppds/test-mono.ppd"
admin -p zz-default -E -v "kvfile://$dir/out/zz-default.out" -P "$ppds/test-pdf.ppd"
admin -d zz-default
