"""vantora-cli on a scratch copy of the demo installation, for the report
oracles: each run leaves the built demo tree as it was."""
import os
import shutil
import subprocess
import tempfile


class DemoInstallation:
    """A copy of DEMO_HOME in a temporary folder (`work`), removed on exit;
    `run` calls the CLI on it and returns its standard output."""

    def __init__(self, cli, home):
        self.cli = cli
        self.home = home

    def __enter__(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.tmp = self._tmp.name
        self.work = os.path.join(self.tmp, "home")
        shutil.copytree(self.home, self.work)
        self.env = dict(os.environ, VANTORA_HOME=self.work)
        return self

    def __exit__(self, *exc):
        self._tmp.cleanup()
        return False

    def run(self, *args):
        return subprocess.run([self.cli, *args], env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def record(self, rec):
        """`record show` of a stored respondent, as a dictionary."""
        import json
        image = os.path.join(self.tmp, rec + ".rec")
        self.run("db", "get", rec, "-o", image)
        return json.loads(self.run("record", "show", image))

    def ids(self, program):
        """The identities `db list` gives for a program."""
        return [line.split()[0] for line in self.run("db", "list", "--program",
                                                     str(program)).splitlines()]


def pdf_text(pdf):
    """The text of a PDF as pdftotext -layout reads it."""
    return subprocess.run(["pdftotext", "-layout", pdf, "-"], check=True, capture_output=True,
                          text=True).stdout


def qpdf_problem(pdf):
    """What qpdf --check says is wrong with a PDF, or None."""
    check = subprocess.run(["qpdf", "--check", pdf], capture_output=True, text=True)
    return None if check.returncode == 0 else check.stdout + check.stderr
