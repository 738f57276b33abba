// Reads the visualization window's charts as drawn: sections, tabs, drop-downs, and for each chart
// its bottom tick labels, its legend and its points, from the SVG the charting library made.

/** The page's sections in order, each with whether it is open. */
export function readSections(s) {
  return s.execute(`
    return [...document.querySelectorAll('[data-testid^="section-"]')].map((section) => ({
      name: section.dataset.testid.slice('section-'.length),
      title: section.querySelector('h2')?.textContent ?? '',
      open: section.querySelector('[aria-expanded]')?.getAttribute('aria-expanded') === 'true',
    }));`);
}

/** The charts drawn now: test id, title, bottom tick labels, legend items, bars and series. */
export function readCharts(s) {
  return s.execute(`
    return [...document.querySelectorAll('[data-title]')].map((panel) => {
      const svg = panel.querySelector('svg');
      if (!svg) return { id: panel.dataset.testid, title: panel.dataset.title, drawn: false };
      const box = svg.getBoundingClientRect();
      const axis = box.bottom - Number(panel.dataset.marginBottom ?? 70);
      const texts = [...svg.querySelectorAll('text')].map((text) => ({
        text: text.textContent,
        rect: text.getBoundingClientRect(),
      }));
      const legend = panel.dataset.legend ?? '';
      return {
        id: panel.dataset.testid,
        title: panel.dataset.title,
        drawn: true,
        ticks: texts
          // In the order drawn, which is the axis order; positions move while ticks animate.
          .filter(({ text, rect }) => text !== legend && rect.top > axis && rect.top < axis + 40)
          .map(({ text }) => text),
        legends: texts.filter(({ rect }) => rect.bottom < box.top + 45).map(({ text }) => text),
        bars: svg.querySelectorAll('rect[data-testid^="bar.item."]').length,
        series: [...svg.querySelectorAll('[data-testid="hover-bands"] path')].map((path) => path.dataset.series),
      };
    });`);
}

/** The labels of the compression tabs and which one is selected. */
export function readTabs(s) {
  return s.execute(`
    return [...document.querySelectorAll('[role="tab"]')].map((tab) => ({
      label: tab.textContent,
      selected: tab.getAttribute('aria-selected') === 'true',
    }));`);
}

/** The values the drop-downs show, top to bottom. */
export function readChoices(s) {
  return s.execute(`
    return [...document.querySelectorAll('[data-testid="section-benchmark"] [role="combobox"]')]
      .map((select) => select.textContent);`);
}

export const chartById = (charts, id) => charts.find((chart) => chart.id === id);
