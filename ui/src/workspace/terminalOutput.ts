// Reading a terminal's output as it arrives. A pty is read in chunks, so any line, and any marker
// in it, can be cut between two frames (or among several); what is looked for is found in the
// stream, not in one frame. Only a bounded part of the stream is kept between frames.

/** Where a marker ends in the text that completed it. */
export interface MarkerHit {
  marker: string;
  /** The offset in that text just past the marker's last character. */
  end: number;
}

export interface MarkerScan {
  /** Every marker the text completes, each occurrence once, in the order they end. */
  hits: MarkerHit[];
  /** What to pass as `tail` with the next text: never longer than the longest marker less one. */
  tail: string;
}

/**
 * The markers that `text` completes, `tail` being what the scan of the text before it returned
 * ('' at the start of the stream). An occurrence that ended within the tail was reported by that
 * scan and is not again; occurrences are counted wherever they start, so that the hits never
 * depend on where the stream was cut.
 */
export function scanMarkers(tail: string, text: string, markers: readonly string[]): MarkerScan {
  const joined = tail + text;
  const hits: MarkerHit[] = [];
  let longest = 0;
  for (const marker of markers) {
    if (marker === '') continue;
    longest = Math.max(longest, marker.length);
    let at = joined.indexOf(marker, Math.max(0, tail.length - marker.length + 1));
    while (at >= 0) {
      hits.push({ marker, end: at + marker.length - tail.length });
      at = joined.indexOf(marker, at + 1);
    }
  }
  hits.sort((a, b) => a.end - b.end);
  return { hits, tail: longest > 1 ? joined.slice(-(longest - 1)) : '' };
}

/** `scanMarkers` over one stream, frame after frame. */
export class MarkerWatch {
  private tail = '';

  constructor(private readonly markers: readonly string[]) {}

  /** The markers `text` completes (see `scanMarkers`). */
  hear(text: string): MarkerHit[] {
    const scan = scanMarkers(this.tail, text, this.markers);
    this.tail = scan.tail;
    return scan.hits;
  }
}

/**
 * Tells when a line that holds one of `markers` has ended, the marker and the line cut between
 * frames or not: the moment to read what a marked line says, and no other.
 */
export class MarkedLineWatch {
  private readonly markers: MarkerWatch;
  /** A marker came, and its line has not ended yet. */
  private lineOpen = false;

  constructor(markers: readonly string[]) {
    this.markers = new MarkerWatch(markers);
  }

  /** Whether `text` ends at least one line that holds a marker. */
  hear(text: string): boolean {
    const hits = this.markers.hear(text);
    const lastBreak = text.lastIndexOf('\n');
    const lineEnded = lastBreak >= 0 && (this.lineOpen || hits.some((hit) => hit.end <= lastBreak));
    this.lineOpen = hits.some((hit) => hit.end > lastBreak) || (this.lineOpen && lastBreak < 0);
    return lineEnded;
  }
}

/**
 * Cuts a terminal's output into lines, whatever frames they came in. A line longer than
 * `maxLine` characters is dropped whole, so that output without line ends costs no more than that.
 */
export class LineAssembler {
  private pending = '';
  private overlong = false;

  constructor(private readonly maxLine: number) {}

  /** The lines `text` completes, without their "\n" or "\r\n". */
  push(text: string): string[] {
    const parts = text.split('\n');
    const last = parts.pop() ?? '';
    const lines: string[] = [];
    for (const part of parts) {
      const line = (this.pending + part).replace(/\r$/, '');
      if (!this.overlong && line.length <= this.maxLine) lines.push(line);
      this.pending = '';
      this.overlong = false;
    }
    if (this.overlong) return lines;
    this.pending += last;
    // A line's "\r" may arrive before its "\n": one character past the limit is allowed for it.
    if (this.pending.length > this.maxLine + 1) {
      this.pending = '';
      this.overlong = true;
    }
    return lines;
  }
}
