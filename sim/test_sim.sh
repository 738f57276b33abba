#!/bin/bash
# Smoke test of the simulated GPU server: start, answer, run a task in a terminal, stop clean.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
export SIM_STATE_DIR="$work/state"
other="$work/other"

cleanup() {
  SIM_STATE_DIR="$other" "$here/stop.sh" >/dev/null 2>&1 || true
  "$here/stop.sh" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok - $*"; }

# Processes carrying an instance's token in their environment, as stop.sh finds them.
instance_procs() {
  { grep -lsza "^HALYARD_SIM_INSTANCE=$1\$" /proc/[0-9]*/environ || true; } | wc -l
}

"$here/start.sh" >"$work/first.out"
grep -qx 'JUPYTER_URL=http://127.0.0.1:[0-9]*' "$work/first.out" || fail "no JUPYTER_URL line"
grep -q '^DEMO_PASSWORD=.' "$work/first.out" || fail "no DEMO_PASSWORD line"
# shellcheck disable=SC1091
. "$SIM_STATE_DIR/sim.env"
token="$(cat "$SIM_STATE_DIR/instance")"
ok "started at $JUPYTER_URL"

"$here/start.sh" >"$work/second.out" 2>/dev/null
cmp -s "$work/first.out" "$work/second.out" || fail "a second start did not report the running server"
ok "second start reports the running server"

if SIM_STATE_DIR="$other" SIM_JUPYTER_PORT="$JUPYTER_PORT" "$here/start.sh" >/dev/null 2>"$work/busy.err"; then
  fail "start on a busy port succeeded"
fi
grep -q 'already in use' "$work/busy.err" || fail "busy-port failure does not show the server log"
[ ! -e "$other/instance" ] || fail "failed start left its instance behind"
ok "start on a busy port fails loudly and leaves nothing"

curl -sf "$JUPYTER_URL/api/status" | grep -q '"started"' || fail "/api/status"
ok "/api/status answers"

listing="$(curl -sf "$JUPYTER_URL/api/contents/demo-project")"
for name in '"Trained models"' '"Compressed models"' '"metadata.json"'; do
  grep -q "\"name\": $name" <<<"$listing" || fail "demo project lacks $name"
done
ok "/api/contents lists the demo project"

terminal="$(curl -sf -X POST "$JUPYTER_URL/api/terminals" |
  /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["name"])')"
curl -sf "$JUPYTER_URL/api/terminals" | grep -q "\"name\": \"$terminal\"" || fail "terminal $terminal not listed"
ok "terminal $terminal created"

# Type a training script into that terminal the way the app does (tornado ships with the server).
/usr/bin/python3 - "$JUPYTER_URL" "$terminal" "$DEMO_EMAIL" "$DEMO_PASSWORD" <<'PY' || fail "training script in the terminal"
import asyncio, json, sys
from tornado.websocket import websocket_connect

url, name, email, password = sys.argv[1:]
script = f'''python - <<'EOF'

from halyard import Halyard
from halyard.trainer.optimizers import SGD
from halyard.trainer.schedulers import CosineAnnealingWarmRestartsWithCustomWarmUp
from halyard.trainer.augmentations import Normalize, Resize, ToTensor

halyard = Halyard(email={json.dumps(email)}, password={json.dumps(password)})
trainer = halyard.trainer(task="classification")
trainer.set_dataset(dataset_root_path="datasets/Image Classification/flowers-5")
trainer.set_model_config(model_name="ResNet18", img_size=224)
trainer.set_augmentation_config(train_transforms=[Resize()], inference_transforms=[Resize()])
trainer.set_training_config(epochs=3, batch_size=8, optimizer=SGD(),
    scheduler=CosineAnnealingWarmRestartsWithCustomWarmUp(warmup_epochs=10))
trainer.train(gpus="", project_name="smoke", output_dir="demo-project/Trained models")

EOF
'''


async def main():
    ws = await websocket_connect(url.replace("http", "ws", 1) + f"/terminals/websocket/{name}")
    await ws.write_message(json.dumps(["stdin", script]))
    seen = ""
    while "The folder has been created." not in seen:
        message = await asyncio.wait_for(ws.read_message(), 60)
        if message is None:
            sys.exit("terminal closed: " + seen)
        kind, *payload = json.loads(message)
        if kind == "stdout":
            seen += payload[0]
    ws.close()

asyncio.run(main())
PY
curl -sf "$JUPYTER_URL/api/contents/demo-project/Trained%20models/smoke/metadata.json" |
  grep -q '\\"task_type\\": \\"train\\"' || fail "no metadata.json for the terminal's training run"
ok "training script typed into the terminal created its model folder"

pids="$JUPYTER_PID $ACCOUNT_PID"
"$here/stop.sh" >/dev/null
for pid in $pids; do
  # A zombie waiting for init to reap it no longer runs.
  state="$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || true)"
  [ -z "$state" ] || [ "$state" = Z ] || fail "process $pid still running after stop"
done
[ "$(instance_procs "$token")" = 0 ] || fail "processes of the instance left after stop"
ok "stop left no process behind"

"$here/stop.sh" >/dev/null || fail "a second stop failed"
ok "second stop is harmless"
echo "all smoke checks passed"
