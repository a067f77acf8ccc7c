# Creator tools: uploading, the studio and going live.
