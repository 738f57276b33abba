"""Model figures as the toolkit writes them: FLOPs and parameters as plain counts."""
import os
import sys
import unittest

from support import SIM

sys.path.insert(0, os.path.join(SIM, "pylib"))

from halyard import _records  # noqa: E402


class FiguresTest(unittest.TestCase):
    def test_flops_and_parameters_are_counts_the_app_divides_by_a_million(self):
        figures = _records.model_figures("YOLOX-S", 640)
        self.assertIsInstance(figures["flops"], int)
        self.assertGreater(figures["flops"], 1_000_000_000)
        self.assertIsInstance(figures["number_of_parameters"], int)
        smaller = _records.compressed_figures(figures, "PR_GM", 0.5)
        self.assertIsInstance(smaller["flops"], int)
        self.assertLess(smaller["flops"], figures["flops"])

    def test_latency_follows_the_flops_in_millions(self):
        flops = _records.model_figures("YOLOX-S", 640)["flops"]
        fast = _records.latency_ms(flops // 4, "a100", "FP16", "seed")
        slow = _records.latency_ms(flops, "a100", "FP16", "seed")
        self.assertLess(fast, slow)
        self.assertLess(slow, 1000)


if __name__ == "__main__":
    unittest.main()
