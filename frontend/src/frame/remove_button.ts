/** The "×" button that removes the row or chip it stands in. */
export function removeButton(
  className: string,
  title: string,
  onClick: (e: MouseEvent) => void,
): HTMLButtonElement {
  const b = document.createElement("button");
  b.type = "button";
  b.className = className;
  b.textContent = "×";
  b.title = title;
  b.addEventListener("click", onClick);
  return b;
}
