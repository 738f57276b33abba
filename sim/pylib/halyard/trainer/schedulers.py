from halyard._calls import keeps_arguments


class CosineAnnealingWarmRestartsWithCustomWarmUp:
    @keeps_arguments
    def __init__(self, warmup_epochs=5, warmup_bias_lr=0.0, min_lr=0.0):
        if isinstance(warmup_epochs, bool) or not isinstance(warmup_epochs, int) or warmup_epochs < 0:
            raise ValueError(f"warmup_epochs must be a whole number >= 0, not {warmup_epochs!r}")
        self.warmup_epochs = warmup_epochs
        self.warmup_bias_lr = warmup_bias_lr
        self.min_lr = min_lr
