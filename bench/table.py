"""The bench's table: one row per figure, with how it was measured, the value (median of the runs
with their spread), the target and pass or fail.

A figure that more benchmarks add is one Row. A file bench/rows_<name>.py that defines
rows(ctx) -> [Row, ...] is picked up by run_bench.py and its rows go into the same table, after
the built-in ones; ctx carries build, dist, work (a scratch folder of this run) and args."""

import statistics


def summary(values):
    """(median, min, max, n) of the values that were measured, or None when none was."""
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values), len(values)


class Target:
    """A limit the median is held to: at_most, at_least, or report (no limit)."""

    def __init__(self, kind, limit=None, text=None):
        self.kind, self.limit, self.text = kind, limit, text

    def __str__(self):
        if self.text:
            return self.text
        if self.kind == "report":
            return "report"
        return ("<= " if self.kind == "at_most" else ">= ") + "%g" % self.limit

    def holds(self, value):
        if self.kind == "report":
            return None
        return value <= self.limit if self.kind == "at_most" else value >= self.limit


def at_most(limit, text=None):
    return Target("at_most", limit, text)


def at_least(limit, text=None):
    return Target("at_least", limit, text)


def report():
    return Target("report")


class Row:
    """name, how it was measured, the value (a summary() tuple, a plain number, or None when it
    was not measured), the target; digits and scale only shape how the value is printed (the
    target is compared with the unscaled value). skipped=True marks a figure left out on
    purpose (an option of the run), which does not fail the table."""

    def __init__(self, name, how, value, target, digits=3, scale=1.0, unit="", skipped=False):
        if isinstance(value, (int, float)):
            value = (value, value, value, 1)
        self.name, self.how, self.value, self.target = name, how, value, target
        self.digits, self.scale, self.unit, self.skipped = digits, scale, unit, skipped

    def measured(self):
        if self.skipped:
            return "skipped"
        if self.value is None:
            return "n/a"
        med, lo, hi = (v * self.scale for v in self.value[:3])
        n = self.value[3]
        f = "%%.%df" % self.digits
        text = f % med + self.unit
        if n > 1:
            text += (" (" + f + ".." + f + ", n=%d)") % (lo, hi, n)
        return text

    def result(self):
        if self.skipped:
            return "-"
        if self.value is None:
            return "-" if self.target.kind == "report" else "FAIL (not measured)"
        ok = self.target.holds(self.value[0])
        if ok is None:
            return "-"
        return "pass" if ok else "FAIL"

    def failed(self):
        return self.result().startswith("FAIL")


HEAD = ("figure", "measured as", "median (min..max, runs)", "target", "result")


def render(rows):
    cells = [HEAD] + [(r.name, r.how, r.measured(), str(r.target), r.result()) for r in rows]
    w = [max(len(c[i]) for c in cells) for i in range(len(HEAD))]
    line = lambda c: "| " + " | ".join(s.ljust(w[i]) for i, s in enumerate(c)) + " |"
    out = [line(HEAD), "|" + "|".join("-" * (x + 2) for x in w) + "|"]
    out += [line(c) for c in cells[1:]]
    return "\n".join(out)
