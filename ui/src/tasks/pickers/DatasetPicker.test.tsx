import { fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { DatasetPicker, emptyDatasetsText, unreachableDatasetsText } from './DatasetPicker';

let chosen: string;

function Page({ options, initial = '' }: { options: readonly string[]; initial?: string }) {
  const [name, setName] = useState(initial);
  return (
    <DatasetPicker
      value={name}
      onChange={(next) => {
        chosen = next;
        setName(next);
      }}
      options={options}
    />
  );
}

const box = () => screen.getByRole('button', { name: /Dataset/ });
const menu = () => screen.getByRole('menu');

describe('DatasetPicker', () => {
  it.each([
    ['an empty folder', null, emptyDatasetsText],
    ['a server that does not answer', 'timed out', unreachableDatasetsText('timed out')],
  ])('without names, says why for %s', (_, unreachable, text) => {
    render(
      <DatasetPicker value="" onChange={() => undefined} options={[]} unreachable={unreachable} />,
    );
    fireEvent.click(box());
    expect(menu()).toHaveTextContent(text);
  });

  it('reads "Choose Dataset" until a name is chosen, which closes the menu', () => {
    render(<Page options={['coco', 'voc']} />);
    expect(box()).toHaveTextContent('Choose Dataset');
    fireEvent.click(box());
    const names = within(menu()).getAllByRole('menuitem');
    expect(names.map((item) => item.textContent)).toEqual(['coco', 'voc']);
    fireEvent.click(names[1]);
    expect(chosen).toBe('voc');
    expect(box()).toHaveTextContent('voc');
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('highlights the chosen name', () => {
    render(<Page options={['coco', 'voc']} initial="coco" />);
    fireEvent.click(box());
    expect(within(menu()).getByRole('menuitem', { name: 'coco' })).toHaveClass('Mui-selected');
    expect(within(menu()).getByRole('menuitem', { name: 'voc' })).not.toHaveClass('Mui-selected');
  });

  it('says the folder is empty when there is nothing to offer', () => {
    render(<Page options={[]} />);
    fireEvent.click(box());
    expect(within(menu()).getByText(emptyDatasetsText)).toBeInTheDocument();
    expect(within(menu()).queryAllByRole('menuitem')).toEqual([]);
  });

  it('shows its labels and the given error text', () => {
    render(<DatasetPicker value="" onChange={() => {}} options={[]} error="Pick one" />);
    expect(screen.getByText('Dataset')).toBeInTheDocument();
    expect(screen.getByText('Directory *')).toBeInTheDocument();
    expect(screen.getByText('Pick one')).toBeInTheDocument();
  });
});
