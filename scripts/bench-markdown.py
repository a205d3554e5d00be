#!/usr/bin/env python3
"""Turns Google Benchmark JSON files (one per bench program, run with
--benchmark_repetitions=N) into the tables of docs/benchmarks.md: one table per program, one row per
figure, with the minimum, median and maximum over the N runs.

A figure that is a ratio to a baseline measured in the same run shows that ratio first, then
the figure, then the baseline; a figure without a baseline says it is absolute. The caption
under each table names the core count and the load the program started under.

    scripts/bench-markdown.py --build-type Release build/bench/json/*.json
"""

import argparse
import json
import math
import re
import statistics
import sys
from dataclasses import dataclass, field


@dataclass
class Figure:
    """One README row: what `value` of a benchmark is, and what it is compared with.

    value: "time" (wall), "cpu" or a counter name.
    unit: the counter's unit when its name does not say it ("s": seconds, shown scaled).
    ratio: a counter of the bench that holds value over baseline (or the inverse, as its
        name says); "computed" divides value by the baseline run by run.
    ref: the baseline: a counter, "row:<name>" (the same measure of that row in the same
        run, repetition by repetition), "times:<ratio counter>" (value times that counter), or a
        fixed (number, unit, text) measured elsewhere.
    """

    what: str = ""
    value: str = "time"
    unit: str = ""
    ratio: str = ""
    ref: object = None
    ref_what: str = ""


FRAME_60HZ = (1000.0 / 60.0, "ms", "a 60 Hz frame")

# What each benchmark's rows are, by program and by a pattern over the row name; rows not
# named here are shown as their absolute wall time.
FIGURES = {
    "engine_bench": [
        (r"BM_Frame_UpdateComponents", [Figure("10,000 components whose update moves their transform")]),
        (r"BM_Frame_UpdateComponentsCounting",
         [Figure("10,000 components whose update only counts (the engine's own share)")]),
        (r"BM_Frame_IdleComponents", [Figure("10,000 components with no per-frame hooks")]),
        (r"BM_Frame_UpdatesAndRoutines",
         [Figure("10,000 moving components and 10,000 routines that resume (a busy scene)")]),
        (r"BM_Frame_RoutinesNextFrame", [Figure("10,000 routines waiting a frame (all resume)")]),
        (r"BM_Frame_RoutinesWaitSeconds",
         [Figure("10,000 routines waiting 0.5 s (about 333 resume a frame)")]),
        (r"BM_Frame_RoutinesWaitSecondsAllDue", [Figure("10,000 timed waits all due every frame")]),
        (r"BM_Destroy_WideTree/(\d+)", [Figure("a tree of {1} children destroyed at once")]),
        (r"BM_Destroy_EachChildInOneFrame/(\d+)",
         [Figure("{1} siblings destroyed one by one in a frame")]),
        (r"BM_WorldPosition_Deep", [
            Figure("world position of the leaf of a 20-deep hierarchy, cached", "cached_ns",
                   ratio="walk_vs_cached", ref="walk_ns", ref_what="the walk up the parents"),
            Figure("the same read right after the root moved (20 levels recomputed)",
                   "moved_ns", ratio="walk_vs_moved", ref="walk_ns",
                   ref_what="the walk up the parents"),
        ]),
        (r"BM_Routines_StartStopLongWait/kind:(\d)",
         [Figure("starting and stopping routines in a long wait (kind {1})")]),
        (r"BM_Instantiate_Tree", [
            Figure("`GameObject::Instantiate` of a live 1,000-object tree, one registered "
                   "component each", ratio="computed", ref="row:BM_Instantiate_TreeBuiltInCode",
                   ref_what="the same tree built in code"),
        ]),
        (r"BM_Instantiate_TreeBuiltInCode", [Figure("the same 1,000-object tree built in code")]),
    ],
    "gameplay_bench": [
        (r"BM_Frame_RoutinesWaitingAFrame", [Figure("10,000 routines waiting a frame (all resume)")]),
        (r"BM_Frame_MoveToTweens", [
            Figure("10,000 running `MoveTo` tweens, each on its own object", ratio="computed",
                   ref="row:BM_Frame_RoutinesWaitingAFrame",
                   ref_what="10,000 routines waiting a frame, run alone"),
        ]),
        (r"BM_Frame_MoveToTweensVsRoutines", [
            Figure("the same tweens, best of rounds alternating with the routines",
                   "tweens_us", ratio="ratio", ref="routines_us",
                   ref_what="10,000 routines waiting a frame"),
        ]),
        (r"BM_Spline_DistributedGetPoint/(\d+)", [
            Figure("distributed `Spline::GetPoint` over {1} curves, per call", "per_call_ns",
                   unit="s", ratio="computed", ref="row:BM_Spline_DistributedGetPoint/1",
                   ref_what="over 1 curve"),
        ]),
        (r"BM_Frame_PatternMovements/(\d+)", [Figure("one frame of {1} playing `PatternMovement`s")]),
    ],
    "chase_bench": [
        (r"BM_Frame_Chase/100", [
            Figure("one chase frame (fixed steps, updates, contacts) with the player and 100 "
                   "traffic cars; goal under 0.5 ms"),
        ]),
        (r"BM_Frame_Chase/(\d+)", [
            Figure("one chase frame with the player and {1} traffic cars; goal: linear, "
                   "{1} / 100 times the 100-car frame", ratio="computed",
                   ref="row:BM_Frame_Chase/100", ref_what="the frame with 100 cars"),
        ]),
        (r"BM_Frame_ChaseRatio.*", [
            Figure("the 1000-car frame, chases of 100 and of 1000 cars timed in turns (best of "
                   "5 rounds of 300 frames each); goal at most 11 times the 100-car frame",
                   "frame_1000_us", ratio="frame_1000_vs_100", ref="frame_100_us",
                   ref_what="the 100-car frame, in the same rounds"),
        ]),
        (r"BM_Teardown_ChaseRatio.*", [
            Figure("destroying a laid-out 1000-car chase at once (every car, its body and "
                   "trigger, the roads, the player), in turns with 100 cars (best of 5 each); "
                   "goal: linear, 10 times the 100-car teardown",
                   "teardown_1000_us", ratio="teardown_1000_vs_100", ref="teardown_100_us",
                   ref_what="the 100-car teardown, in the same rounds"),
        ]),
    ],
    "startup_bench": [
        (r"StartUp_FirstBoot", [
            Figure("first boot (empty data folder: the preferences store is created), wall"),
            Figure("first boot, CPU", "cpu"),
        ]),
        (r"StartUp_LaterBoot", [
            Figure("later boot (the save buckets read back from the store), wall",
                   ratio="computed", ref="row:StartUp_FirstBoot", ref_what="the first boot"),
            Figure("later boot, CPU", "cpu"),
        ]),
        (r"StartUp_ProcessVsFloor", [
            Figure("`police --frames 1` on a used data folder, the embedded backend, whole "
                   "process, wall; goal 1.3×", "police_ms", ratio="ratio", ref="floor_ms",
                   ref_what="the floor: a program doing nothing, linked to the same shared "
                   "libraries, run in turn"),
            Figure("the same, CPU", "police_cpu_ms", ratio="cpu_ratio", ref="floor_cpu_ms",
                   ref_what="the floor's CPU"),
        ]),
        (r"StartUp_OfflineProcessVsFloor", [
            Figure("the same with `--backend off`, wall", "police_ms", ratio="ratio",
                   ref="floor_ms", ref_what="the floor, run in turn"),
            Figure("the same with `--backend off`, CPU", "police_cpu_ms", ratio="cpu_ratio",
                   ref="floor_cpu_ms", ref_what="the floor's CPU"),
        ]),
    ],
    "ui_bench": [
        (r"BM_UI_ComponentWalk", [Figure("the engine's own walk collecting the 1,980 graphics")]),
        (r"BM_UI_LayoutPass", [
            Figure("every rectangle placed, 20 layout groups arranged, the draw list built",
                   ratio="layout_vs_walk", ref="row:BM_UI_ComponentWalk",
                   ref_what="the engine's walk"),
        ]),
        (r"BM_UI_BuildDrawList", [
            Figure("the draw list of the laid-out canvas", ratio="drawlist_vs_layout",
                   ref="row:BM_UI_LayoutPass", ref_what="the layout pass"),
        ]),
        (r"BM_UI_FrameWithPress", [
            Figure("a whole frame with a press and a release routed to a button",
                   ratio="computed", ref=FRAME_60HZ),
        ]),
    ],
    "video_bench": [
        (r"BM_Video_DecodeMp4Into512", [
            Figure("the 2 s, 20-frame test MP4 opened and every frame decoded into 512 x 512 "
                   "(goal: 10 times real time)", ratio="realtime_vs_decode",
                   ref=(2000.0, "ms", "the clip's own length, 20 frames at 10 frames/s")),
        ]),
        (r"BM_Video_DecodeGifInto512", [
            Figure("the 3-frame test GIF decoded and each frame stretched to 512 x 512",
                   ratio="realtime_vs_decode", ref=(600.0, "ms", "the GIF's own length")),
        ]),
        (r"BM_Video_FrameWithImageStage", [
            Figure("a drawn 1080 x 1920 frame of the promotion image stage showing the "
                   "stand-in's 540 x 960 banner, with its call to action, countdowns, sound and "
                   "information buttons"),
        ]),
        (r"BM_Video_FrameWithVideoStage", [
            Figure("the same frame of the promotion video stage playing the test MP4 into its "
                   "512 x 512 render texture, a new video frame each frame, with the same buttons "
                   "(goal: at most 1.5 times)",
                   ratio="computed", ref="row:BM_Video_FrameWithImageStage",
                   ref_what="the frame of the image stage"),
        ]),
    ],
    "render_bench": [
        (r"BM_Render_DrawFrame", [
            Figure("one frame drawn (4,634 triangles, 166 UI draw runs), main thread CPU", "cpu",
                   ratio="vs_software", ref=(30.0, "ms", "the SDL software renderer this "
                                              "replaced, CPU, measured before")),
            Figure("the same frame, wall"),
        ]),
        (r"BM_Render_RoadOnGround",
         [Figure("ground, road and lane line only", ratio="vs_frame", ref=FRAME_60HZ)]),
        (r"BM_Render_Mesh50k",
         [Figure("one lit, fogged mesh of 50,000 triangles", ratio="vs_frame", ref=FRAME_60HZ)]),
        (r"BM_Render_FullScreenPass",
         [Figure("one opaque 1080 x 1920 picture over the whole surface, nothing else")]),
        (r"BM_Render_ChaseFrame", [
            Figure("a mid-chase frame of the packaged game at 1080 x 1920 (goal: at most 3 "
                   "times)", ratio="vs_full_screen_pass", ref="row:BM_Render_FullScreenPass",
                   ref_what="one full-screen textured pass on the same surface"),
            Figure("the same frame, CPU of all threads", "all_threads_cpu_ms"),
        ]),
        (r"BM_Render_EncodePng", [Figure("the frame as a PNG, on the writer threads")]),
        (r"BM_Render_HeadlessFrameEmpty", [Figure("a headless frame without the 500 boxes")]),
        (r"BM_Render_HeadlessFrame", [
            Figure("a headless frame of the scene, nothing drawn", ratio="renderers_vs_empty",
                   ref="row:BM_Render_HeadlessFrameEmpty", ref_what="without the boxes"),
        ]),
        (r"BM_Render_ScreenshotRun", [
            Figure("100 headless frames saving every 10th as a PNG, files waited for",
                   "with_ms", ratio="overhead_vs_drawing", ref="without_ms",
                   ref_what="the same frames saving nothing; the ratio is the extra time over "
                            "drawing those 10 frames"),
            Figure("the same, the main thread's share", "with_ms",
                   ratio="main_thread_vs_drawing",
                   ref_what="the extra main-thread CPU over drawing those 10 frames"),
        ]),
        (r"BM_Text_Labels/rich:(\d)", [Figure("60 best-fit labels laid out (rich {1})")]),
        (r"BM_Text_RichVsPlain", [
            Figure("60 best-fit labels with bold and italic runs, a frame", "rich_us",
                   ratio="rich_vs_plain", ref="plain_us", ref_what="60 plain labels"),
        ]),
        (r"BM_Text_RichLabelsTicking", [Figure("rich labels ticking, a frame")]),
        (r"BM_Particles_MovingComponentsFrame",
         [Figure("a headless frame of 1,000 components each moving its transform")]),
        (r"BM_Particles_Step1000", [
            Figure("one step of an emitter's 1,000 live particles (aged, pulled down, moved)",
                   ratio="vs_moving_frame", ref="row:BM_Particles_MovingComponentsFrame",
                   ref_what="a frame of 1,000 moving components"),
        ]),
        (r"BM_Text_HugeSizeTag", [
            Figure("a label with `<size=20000>`"),
            Figure("its textures", "texture_mb"),
        ]),
    ],
    "backend_bench": [
        (r"CheapCalls.*", [
            Figure("signed reads, 20 clients, kept connections", "keepalive_per_s",
                   ratio="keepalive_vs_close", ref="close_per_s", ref_what="a connection a call"),
        ]),
        (r"SignedReads.*", [
            Figure("signed reads, 200 clients", "clients_200_per_s", ratio="readers_200_vs_20",
                   ref="clients_20_per_s", ref_what="20 clients"),
        ]),
        (r"JournalUploads/clients:(\d+)/disk:0.*", [
            Figure("{1} clients: uploads a second", "quiet_per_s"),
            Figure("{1} clients: uploads a second beside 1,000 slow connections", "slow_per_s",
                   ratio="slow_vs_quiet_rate", ref="quiet_per_s", ref_what="quiet"),
            Figure("{1} clients: p50", "quiet_p50_ms"),
            Figure("{1} clients: p99", "quiet_p99_ms"),
            Figure("{1} clients: p99 beside 1,000 slow connections", "slow_p99_ms",
                   ratio="p99_slow_vs_quiet", ref="quiet_p99_ms", ref_what="quiet"),
        ]),
        (r"JournalUploads/clients:(\d+)/disk:1.*", [
            Figure("{1} clients, database on disk: uploads a second", "quiet_per_s"),
            Figure("{1} clients, database on disk: p50", "quiet_p50_ms"),
            Figure("{1} clients, database on disk: p99", "quiet_p99_ms"),
        ]),
        (r"StopBesideSlowPeers.*", [Figure("stopping the service beside 1,000 slow connections")]),
    ],
    "market_bench": [
        (r"Market/StepRatio", [
            Figure("a saved journal step", "step_us", ratio="step_vs_save", ref="save_us",
                   ref_what="one set and save"),
        ]),
        (r"Market/LoadRatio", [
            Figure("load 5,000 records", "load_ms", ratio="load_vs_get", ref="get_ms",
                   ref_what="5,000 gets"),
        ]),
    ],
    "transport_bench": [
        (r"Transport/Ratios.*", [
            Figure("1,000 signed requests through the queue", "queue_rps",
                   ratio="queue_vs_multi", ref="multi_rps",
                   ref_what="libcurl multi, all at once (ratio: queue time / its time)"),
            Figure("the same", "queue_rps", ratio="queue_vs_loop", ref="loop_rps",
                   ref_what="libcurl easy, one after another (ratio: queue time / its time)"),
        ]),
    ],
    "cache_bench": [
        (r"Cache/Ratios", [
            Figure("write 1,000 records: snapshot, encode, gzip", "write_us",
                   ratio="write_vs_deflate", ref="deflate_us",
                   ref_what="zlib deflate alone, at the level the cache writes at"),
            Figure("the same", "write_us", ratio="write_vs_default", ref="deflate_default_us",
                   ref_what="zlib deflate alone at its default level 6, the level files were "
                            "written at before"),
            Figure("read them: inflate, decode, build records", "read_us",
                   ratio="read_vs_inflate", ref="inflate_us",
                   ref_what="zlib inflate alone of the same file, presized"),
        ]),
        (r"Cache/WriteFile", [Figure("the write plus a flushed file and renames")]),
    ],
    "analytics_bench": [
        (r"Encode/Ratios", [
            Figure("one upload body of 10,000 mixed typed records with the services' writer",
                   "codec_ms", ratio="vs_rapidjson", ref="times:vs_rapidjson",
                   ref_what="RapidJSON's Writer, the same values (ratio: its time / the "
                            "writer's; goal at least 0.83, at most 1.2 times its time)"),
            Figure("the same", "codec_ms", ratio="vs_ordered_json", ref="times:vs_ordered_json",
                   ref_what="nlohmann's ordered_json (ratio: its time / the writer's)"),
        ]),
        (r"Build/TenThousandRecords", [
            Figure("10,000 mixed typed records built (common parameters included)")]),
        (r"Encode/(\w+)", [Figure("the 10,000-record body written with {1}, one at a time")]),
    ],
    "json_bench": [
        (r"(Decode|Encode)/Ratios", [
            Figure("{1} a 202 KB reply with the codec", "codec_us", ratio="vs_rapidjson",
                   ref="times:vs_rapidjson",
                   ref_what="RapidJSON's DOM (ratio: its time / the codec's)"),
            Figure("the same", "codec_us", ratio="vs_nlohmann", ref="times:vs_nlohmann",
                   ref_what="nlohmann/json (ratio: its time / the codec's)"),
            Figure("the same", "codec_us", ratio="vs_ordered_json", ref="times:vs_ordered_json",
                   ref_what="nlohmann's ordered_json (ratio: its time / the codec's)"),
        ]),
        (r"(Decode|Encode)/(\w+)", [Figure("{1} the 202 KB reply with {2}, one at a time")]),
        (r"Handler/(\w+)/(\d+)", [
            Figure("{1} over {2} records, per record", "per_record", unit="s",
                   ratio="computed", ref="row:Handler/{1}/2000", ref_what="at 2,000 records"),
        ]),
    ],
    "mesh_bench": [
        (r"Mesh/Ratios", [
            Figure("an OBJ mesh read into a mesh", "load_ms", ratio="load_vs_tinyobj",
                   ref="tinyobj_ms", ref_what="tinyobjloader alone"),
        ]),
    ],
}

UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
SHOWN = {"ns": "ns", "us": "µs", "ms": "ms", "s": "s"}


def significant(x):
    """Three significant digits, thousands separated."""
    if x == 0 or not math.isfinite(x):
        return "0" if x == 0 else str(x)
    digits = max(0, 2 - int(math.floor(math.log10(abs(x)))))
    return f"{x:,.{digits}f}"


def scaled_seconds(values):
    """Seconds shown in the unit that fits their median."""
    mid = statistics.median(values)
    for unit in ("s", "ms", "us", "ns"):
        if abs(mid) >= UNITS[unit] or unit == "ns":
            return [v / UNITS[unit] for v in values], SHOWN[unit]
    return values, "s"


def counter_unit(name):
    for suffix, unit in (("_us", "µs"), ("_ms", "ms"), ("_ns", "ns"), ("_kb", "KB"),
                         ("_mb", "MB"), ("_per_s", "/s"), ("_rps", "/s")):
        if name.endswith(suffix):
            return unit
    if name == "ratio" or "_vs_" in name or name.startswith("vs_"):
        return "×"
    return ""


def spread(values, unit):
    """min / median / max, or one number when they agree; the runs themselves when the
    highest is more than 1.5 times the lowest (a bimodal figure shows as such)."""
    lo, mid, hi = min(values), statistics.median(values), max(values)
    sep = "" if unit in ("×", "", "/s") else " "
    if significant(lo) == significant(hi):
        text = f"{significant(mid)}{sep}{unit}"
    else:
        text = f"{significant(lo)} / {significant(mid)} / {significant(hi)}{sep}{unit}"
    if len(values) >= 3 and lo > 0 and hi / lo > 1.5:
        text += " (runs: " + ", ".join(significant(v) for v in values) + ")"
    return text


@dataclass
class Row:
    """The runs of one benchmark of one program, in repetition order."""

    name: str
    time_unit: str = "ns"
    runs: list = field(default_factory=list)

    def series(self, key):
        out = []
        for run in self.runs:
            if key == "time":
                out.append(run["real_time"] * UNITS[run.get("time_unit", "ns")])
            elif key == "cpu":
                out.append(run["cpu_time"] * UNITS[run.get("time_unit", "ns")])
            elif key in run:
                out.append(float(run[key]))
            else:
                return None
        return out


def load_rows(doc):
    rows = {}
    for b in doc.get("benchmarks", []):
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        row = rows.setdefault(name, Row(name, b.get("time_unit", "ns")))
        row.runs.append(b)
    return rows


# Options Google Benchmark appends to a row's name (`/min_time:2.000`, `/iterations:5`,
# `/real_time`): the figures are named without them.
OPTIONS = re.compile(r"(/(min_time|min_warmup_time|iterations|repeats|real_time|process_time"
                     r"|manual_time|threads)(:[^/]*)?)+$")


def bare(name):
    return OPTIONS.sub("", name)


def figures_for(program, name):
    for pattern, figures in FIGURES.get(program, []):
        m = re.fullmatch(pattern, bare(name))
        if m:
            groups = [m.group(0)] + list(m.groups())
            return [(f, groups) for f in figures]
    return [(Figure(), [name])]


def cell_of(series, unit):
    """A series in seconds (unit "s") or in a counter's own unit."""
    if unit == "s":
        values, shown = scaled_seconds(series)
        return spread(values, shown)
    return spread(series, unit)


def render_figure(program, row, rows, figure, groups):
    fmt = lambda s: s.format(*groups)
    is_time = figure.value in ("time", "cpu")
    value = row.series(figure.value)
    if value is None:
        return None
    unit = "s" if is_time else (figure.unit or counter_unit(figure.value))
    figure_cell = cell_of(value, unit)
    if figure.value == "cpu":
        figure_cell += " CPU"

    ref_cell, ratio_cell = "absolute", ""
    ref_series, ref_unit = None, unit
    ref = figure.ref
    if isinstance(ref, tuple):
        number, ref_unit, text = ref
        ref_series = [number * UNITS[ref_unit.replace("µ", "u")]] * len(value)
        ref_cell = f"{significant(number)} {ref_unit}: {text}"
        ref_unit = "s"
    elif isinstance(ref, str) and ref.startswith("row:"):
        wanted = fmt(ref[4:])
        other = rows.get(wanted) or next(
            (r for n, r in rows.items() if bare(n) == wanted), None)
        if other is not None and other is not row:
            ref_series = other.series(figure.value)  # the same measure of the other row
            if ref_series:
                ref_cell = f"{cell_of(ref_series, unit)}: `{other.name}`"
        elif other is row:
            ratio_cell = "1 (the baseline of its family)"
    elif isinstance(ref, str) and ref.startswith("times:"):
        factor = row.series(ref[6:])
        if factor:
            ref_series = [v * f for v, f in zip(value, factor)]
            ref_cell = cell_of(ref_series, unit)
    elif isinstance(ref, str):
        ref_series = row.series(ref)
        if ref_series:
            ref_unit = figure.unit or counter_unit(ref)
            ref_cell = f"{cell_of(ref_series, ref_unit)} (`{ref}`)"
    if figure.ref_what:
        ref_cell = f"{ref_cell}, {fmt(figure.ref_what)}" if ref_series else fmt(figure.ref_what)

    if figure.ratio == "computed" and ref_series:
        n = min(len(value), len(ref_series))
        ratios = [value[i] / ref_series[i] for i in range(n) if ref_series[i]]
        if ratios:
            ratio_cell = spread(ratios, "×")
    elif figure.ratio:
        ratios = row.series(figure.ratio)
        ratio_cell = f"{spread(ratios, '×')} (`{figure.ratio}`)" if ratios else ""
    if not is_time:
        figure_cell += f" (`{figure.value}`)"

    first = f"`{row.name}`" + (f": {fmt(figure.what)}" if figure.what else "")
    return f"| {first} | {ratio_cell} | {figure_cell} | {ref_cell} |"


def program_of(doc, path):
    exe = doc.get("context", {}).get("executable", "") or path
    return re.sub(r"\.json$", "", exe.rsplit("/", 1)[-1])


def table(doc, path, build_type):
    program = program_of(doc, path)
    rows = load_rows(doc)
    lines = [f"| `{program}` | ratio | figure | baseline |", "|---|---|---|---|"]
    for row in rows.values():
        for figure, groups in figures_for(program, row.name):
            line = render_figure(program, row, rows, figure, groups)
            if line:
                lines.append(line)
    ctx = doc.get("context", {})
    runs = max((len(r.runs) for r in rows.values()), default=0)
    load = ctx.get("load_avg") or []
    load_text = f", load average {load[0]:.1f} when it started" if load else ""
    caption = (f"{build_type + ' build, ' if build_type else ''}min / median / max of "
               f"{runs} runs; {ctx.get('num_cpus', '?')} cores{load_text} "
               f"({ctx.get('date', '')[:10]}).")
    return "\n".join(lines) + "\n\n" + caption + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="+", help="Google Benchmark JSON output, one per program")
    parser.add_argument("--build-type", default="", help="named in each caption")
    args = parser.parse_args()
    out = []
    for path in args.files:
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            print(f"bench-markdown: {path}: {e}", file=sys.stderr)
            return 1
        out.append(table(doc, path, args.build_type))
    print("\n".join(out), end="")
    return 0


if __name__ == "__main__":
    sys.exit(main())
