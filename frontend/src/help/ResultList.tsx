import type { GuidePlace } from './guide';
import { Highlighted } from './Highlighted';
import type { SearchHit } from './search';

export function placeLabel(place: GuidePlace): string {
  return place.section ? `${place.topic.title} \u203a ${place.section.heading}` : place.topic.title;
}

export function ResultList({ hits, highlight, onOpen }: {
  hits: readonly SearchHit[];
  highlight: RegExp | null;
  onOpen: (place: GuidePlace) => void;
}) {
  return (
    <ol className="pm-help-results">
      {hits.map((hit) => (
        <li key={`${hit.topic.id}/${hit.section?.id ?? ''}`}>
          <button type="button" className="pm-help-result" onClick={() => onOpen(hit)}>
            <span className="pm-help-result-place">{placeLabel(hit)}</span>
            <span className="pm-help-result-snippet"><Highlighted text={hit.snippet} pattern={highlight} /></span>
          </button>
        </li>
      ))}
    </ol>
  );
}
