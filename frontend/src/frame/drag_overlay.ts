// The drop overlay while files are dragged over the window. Enter and leave
// fire for every child element, so a counter keeps the class until the last
// leave. The page takes no drop itself: the shell's native drop handler
// receives the files and answers with events.
let depth = 0;

export function resetDrag(): void {
  depth = 0;
  document.body.classList.remove("drag-over");
}

function carriesFiles(e: DragEvent): boolean {
  const types = e.dataTransfer?.types;
  return !types || Array.from(types).includes("Files");
}

export function wireDragOverlay(): void {
  window.addEventListener("dragenter", (e) => {
    if (!carriesFiles(e)) return;
    depth++;
    document.body.classList.add("drag-over");
  });
  window.addEventListener("dragleave", (e) => {
    if (!carriesFiles(e)) return;
    depth = Math.max(0, depth - 1);
    if (depth === 0) document.body.classList.remove("drag-over");
  });
  window.addEventListener("dragover", (e) => {
    // lets the drop through to the shell without the web view navigating to the file
    if (carriesFiles(e)) e.preventDefault();
  });
  window.addEventListener("drop", (e) => {
    e.preventDefault();
    resetDrag();
  });
}
