// What the views derive from fetched project trees, remembered by object identity for the trees
// that follow. A fetched tree is never changed, and the query cache keeps the unchanged parts of a
// new answer as the same objects, so a poll that changed nothing, or a second screen asking the
// same of the same folder, makes nothing anew. One reading serves the trees of one project query;
// it is owned by whoever owns that query, never by a module, so that what one window or test has
// read cannot reach another.

/** One kind of thing a reading remembers: what it is made from (`K`) and what is made (`V`). */
export interface Memo<K extends object, V> {
  /** Names the kind in a debugger; two memos of the same name are still different. */
  readonly name: string;
  /** Carries the types only. */
  readonly types?: (key: K) => V;
}

export function memo<K extends object, V>(name: string): Memo<K, V> {
  return { name };
}

export class TreeReading {
  private readonly tables = new Map<Memo<object, unknown>, WeakMap<object, unknown>>();

  private table<K extends object, V>(kind: Memo<K, V>): WeakMap<K, V> {
    const general = kind as Memo<object, unknown>;
    let table = this.tables.get(general);
    if (table === undefined) {
      table = new WeakMap();
      this.tables.set(general, table);
    }
    return table as WeakMap<K, V>;
  }

  /** What was kept of `key`; undefined when nothing was. */
  recall<K extends object, V>(kind: Memo<K, V>, key: K): V | undefined {
    return this.table(kind).get(key);
  }

  keep<K extends object, V>(kind: Memo<K, V>, key: K, value: V): V {
    this.table(kind).set(key, value);
    return value;
  }

  /** What was kept of `key`, made by `make` the first time it is asked for. */
  remember<K extends object, V>(kind: Memo<K, V>, key: K, make: (key: K) => V): V {
    const table = this.table(kind);
    if (table.has(key)) return table.get(key) as V;
    const value = make(key);
    table.set(key, value);
    return value;
  }
}
