// The page's entry: fonts and styles, then the start-up.
import "./styles/fonts.css";
import "./styles/base.css";
import "./styles/review.css";
import "./styles/views.css";
import "./styles/workflows.css";
import "./styles/tours.css";
import { start } from "./frame/startup";

start();
