#!/usr/bin/env python3
"""The benchmark table formatter (scripts/bench-markdown.py) and the README table check
(bench_tables_test.py) on small made-up inputs."""

import importlib.util
import json
import os
import stat
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FORMATTER = os.path.join(ROOT, "scripts", "bench-markdown.py")


def load(path, name):
    spec = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


fmt = load(FORMATTER, "bench_markdown")
check = load(os.path.join(HERE, "bench_tables_test.py"), "bench_tables")


def run(name, real, cpu=None, unit="us", rep=0, **counters):
    b = {"name": name, "run_name": name, "run_type": "iteration", "repetition_index": rep,
         "real_time": real, "cpu_time": real if cpu is None else cpu, "time_unit": unit}
    b.update(counters)
    return b


def doc(program, runs, cpus=15, load=8.5):
    return {"context": {"executable": f"/b/bench/{program}", "num_cpus": cpus,
                        "load_avg": [load, 7.0, 6.0], "date": "2025-01-02T10:00:00"},
            "benchmarks": runs}


def row_of(text, name):
    for line in text.splitlines():
        if line.startswith(f"| `{name}`"):
            return [c.strip() for c in line.strip().strip("|").split("|")]
    raise AssertionError(f"no row {name} in:\n{text}")


class FormatterTest(unittest.TestCase):
    def test_rows(self):
        # (what the case shows, program, runs, row, expected cells: ratio, figure, baseline)
        cases = [
            ("min / median / max of the repetitions; aggregates are not runs", "x_bench",
             [run("A", 110), run("A", 100, rep=1), run("A", 120, rep=2),
              dict(run("A", 9999), run_type="aggregate", aggregate_name="mean")],
             "A", ["", "100 / 110 / 120 µs", "absolute"]),
            ("equal runs read as one figure", "x_bench",
             [run("A", 5, unit="ms"), run("A", 5, unit="ms", rep=1)], "A",
             ["", "5.00 ms", "absolute"]),
            ("a bench's own ratio counter comes first, with its baseline counter",
             "gameplay_bench",
             [run("BM_Frame_MoveToTweensVsRoutines", 1, unit="ms", rep=i, tweens_us=t,
                  routines_us=r, ratio=t / r) for i, (t, r) in enumerate([(180, 100), (170, 90)])],
             "BM_Frame_MoveToTweensVsRoutines",
             ["1.80 / 1.84 / 1.89× (`ratio`)", "170 / 175 / 180 µs (`tweens_us`)",
              "90.0 / 95.0 / 100 µs (`routines_us`), 10,000 routines waiting a frame"]),
            ("a ratio to another row pairs the runs, not the medians", "startup_bench",
             [run("StartUp_FirstBoot", v, unit="ms", rep=i) for i, v in enumerate([2, 2.4, 2.2])] +
             [run("StartUp_LaterBoot", v, unit="ms", rep=i) for i, v in enumerate([1, 1.2, 1.5])],
             "StartUp_LaterBoot",
             ["0.500 / 0.500 / 0.682×", "1.00 / 1.20 / 1.50 ms",
              "2.00 / 2.20 / 2.40 ms: `StartUp_FirstBoot`, the first boot"]),
            ("a spread of more than 1.5 times lists the runs (a bimodal figure shows)",
             "x_bench", [run("B", v, unit="ms", rep=i) for i, v in enumerate([26, 80, 81, 79, 80])],
             "B", ["", "26.0 / 80.0 / 81.0 ms (runs: 26.0, 80.0, 81.0, 79.0, 80.0)", "absolute"]),
            ("seconds counters are scaled to their size", "json_bench",
             [run("Handler/WideReply/2000", 1, unit="ms", per_record=2e-6),
              run("Handler/WideReply/20000", 10, unit="ms", per_record=2.4e-6)],
             "Handler/WideReply/20000",
             ["1.20×", "2.40 µs (`per_record`)",
              "2.00 µs: `Handler/WideReply/2000`, at 2,000 records"]),
        ]
        for what, program, runs, name, expected in cases:
            with self.subTest(what):
                text = fmt.table(doc(program, runs), "", "")
                self.assertEqual(row_of(text, name)[1:], expected)

    def test_failed_rows_are_left_out_and_the_caption_names_the_machine(self):
        text = fmt.table(doc("x_bench", [run("A", 1), dict(run("B", 1), error_occurred=True)],
                             cpus=15, load=12.3), "", "Release")
        self.assertNotIn("`B`", text)
        self.assertIn("Release build, min / median / max of 1 runs; 15 cores, "
                      "load average 12.3 when it started", text)
        self.assertTrue(text.startswith("| `x_bench` | ratio | figure | baseline |\n|---|"))

    def test_a_damaged_file_is_refused_with_one_line(self):
        with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
            f.write('{"benchmarks": [')
        try:
            result = subprocess.run([sys.executable, FORMATTER, f.name], capture_output=True,
                                    text=True)
        finally:
            os.unlink(f.name)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(result.stderr.strip().splitlines()), 1)


class TableCheckTest(unittest.TestCase):
    README = """Some text.

| `x_bench` | ratio | figure | baseline |
|---|---|---|---|
| `A`: first | | 1 µs | absolute |
| `A`: first, CPU | | 1 µs | absolute |
| `B/2` | 1.1× | 2 µs | `A` |

| other | table |
|---|---|
| `C` | not a bench table |
"""

    def check(self, readme, names):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "README.md")
            with open(path, "w", encoding="utf-8") as f:
                f.write(readme)
            binary = os.path.join(tmp, "x_bench")
            with open(binary, "w", encoding="utf-8") as f:
                f.write("#!/bin/sh\nprintf '" + "\\n".join(names) + "\\n'\n")
            os.chmod(binary, os.stat(binary).st_mode | stat.S_IEXEC)
            return check.main(["check", path, binary])

    def test_cases(self):
        # (what the case shows, README text, the program's names, passes)
        cases = [
            ("rows as the program lists them pass; repeated names count once",
             self.README, ["A", "B/2"], True),
            ("a benchmark without a row fails", self.README, ["A", "B/2", "D"], False),
            ("a row without a benchmark fails", self.README, ["A"], False),
            ("rows in another order fail", self.README, ["B/2", "A"], False),
            ("a program without a table fails", "no tables\n", ["A"], False),
        ]
        for what, readme, names, passes in cases:
            with self.subTest(what):
                self.assertEqual(self.check(readme, names) == 0, passes)


if __name__ == "__main__":
    unittest.main()
