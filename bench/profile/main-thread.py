# Sorts perf script samples of the main thread (see main-thread.sh) into the
# parts of a frame, per phase: share of the phase's samples.
import collections
import re
import sys

# Return address -> call; perf names a caller by the address before it.
sites = {int(kv.split("=")[1], 16): kv.split("=")[0] for kv in sys.argv[2].split(",") if "=" in kv}
records = []
for block in open(sys.argv[1]).read().split("\n\n"):
    lines = [l for l in block.strip().split("\n") if l.strip()]
    head = re.match(r"\s*([\d.]+):\s+(\S+)", lines[0]) if lines else None
    if not head:
        continue
    frames = []
    for line in lines[1:]:
        m = re.match(r"\s*(\S+) (.*) \((.*)\)$", line)
        if m:
            frames.append((m.group(2), m.group(3).split("/")[-1], m.group(1)))
    records.append((float(head.group(1)), head.group(2), frames))
records.sort(key=lambda r: r[0])


def part(frames):
    names = [f[0] for f in frames]

    def has(*keys):
        return any(k in n for n in names for k in keys)

    for i, f in enumerate(frames):
        if f[0] == "GameBase::render" and i > 0 and frames[i - 1][0] == "engine::MeshBatch::draw":
            site = sites.get(int(f[2], 16) + 1)
            if site == "backdrop":
                return "backdrop draw (the first draw into the canvas)"
            if site == "present":
                return "stretch of the canvas over the window (waits for the canvas)"
    if has("drainShots"):
        return "shot ring: trace lines (only with DRAWDRILL_TRACE)" if has("traceEvent") else \
            "shot ring drain and the shots (hit test, sound, mark)"
    if has("AudioController::update"):
        return "audio update"
    if has("Action::readFrame"):
        return "targets: frame read and decoded"
    if has("replacePixels"):
        return "targets: texture upload"
    if has("Target::draw"):
        return "targets: draws and frame copies"
    if has("Display::present"):
        return "window bound and cleared (flushes the canvas scene)"
    if has("Display::bind"):
        return "canvas bound"
    if has("GameBase::render") and has("clearColorAndDepth"):
        return "canvas cleared (flushes the window's first clear)"
    if has("drawTimes", "FontRender", "GUIFont"):
        return "text (times, labels)"
    if has("GUIContainer", "GUILayer", "GUIButton", "GUIFrameStrip", "GUINinePatch", "GUILabel", "GUIDialog"):
        return "GUI pieces"
    if has("GameBase::render"):
        return "other drawing (shot marks, title)"
    if has("MenuMain::render"):
        return "window's first clear (and the drawable's size check)"
    if has("GameBase::update", "MenuMain::update"):
        return "updates"
    if has("SDL_PollEvent", "handleEvent", "SDL_PumpEvents"):
        return "window events"
    if has("messageLoop"):
        return "swap: window scene flushed and waited for, XShmPutImage, XSync"
    return "other"


phases = ["waiting", "turning", "results"]
counts = {p: collections.Counter() for p in phases}
phase = None
for _, event, frames in records:
    if event.endswith("ddstart:"):
        phase = "turning"
    elif event.endswith("ddend:"):
        phase = "results"
    elif event.endswith("ddreset:"):
        phase = "waiting"
    elif phase is not None:
        counts[phase][part(frames)] += 1
totals = {p: max(1, sum(counts[p].values())) for p in phases}
keys = sorted(set().union(*counts.values()), key=lambda k: -sum(counts[p][k] / totals[p] for p in phases))
print("%-66s" % "main-thread samples" + "".join("%10s" % p for p in phases))
print("%-66s" % "count" + "".join("%10d" % sum(counts[p].values()) for p in phases))
for k in keys:
    print("%-66s" % k + "".join("%9.1f%%" % (100.0 * counts[p][k] / totals[p]) for p in phases))
