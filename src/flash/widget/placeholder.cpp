// placeholder, replaced by the widget's sources
